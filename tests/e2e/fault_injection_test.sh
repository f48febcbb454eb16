# Faults injected around the whole program in a real 80x25 terminal, one
# case after the other: broken call logs, monthly logs that cannot be
# written, huge lines, too little memory, links at the monthly log's name,
# size limits and full disks, signals, closed standard descriptors, FIFOs
# that send nothing or have no writer, endings by SIGKILL and crashes
# while a monthly log is made, an earlier monthly log's protection and a
# directory the user may not write, a month outside ASCII, a keyboard
# typing noise. Every
# case must end in the error notice and the menu (or in the normal path),
# then leave through item 4 with status 0 (or as the signal has it) and
# the terminal restored; the call log stays byte for byte and no file but
# the case's monthly log is created or changed in the directory.
#
# Cases needing an unprivileged user run as the current user when that is
# not root. As root they run as a system user that the test makes with
# useradd and removes at its end, but only in CI (CI=true) or when asked
# with TOLLOG_TEST_MAKE_USER=1; otherwise, and when useradd fails, as
# "nobody" where it exists, and are skipped where it does not. The memory case is skipped for a
# binary built with AddressSanitizer, whose shadow memory does not start
# under a small `ulimit -v`.
source "$(dirname "$0")/lib.sh"

REAL_BINARY=$E2E_BINARY
RUN="$E2E_DIR/run"
SAMPLE="$E2E_SOURCE/examples/TOLLOG.TIM"
chmod 755 "$E2E_DIR"

MADE_USER=""
fault_cleanup() {
    chmod -R u+rwX "$E2E_DIR" 2>/dev/null
    e2e_cleanup
    if [ -n "$MADE_USER" ]; then userdel "$MADE_USER" 2>/dev/null; fi
}
trap fault_cleanup EXIT

# The user for the cases about permissions; empty when there is none.
PLAIN_USER=""
if [ "$(id -u)" != 0 ]; then
    PLAIN_USER=$(id -un)
else
    candidate="tollog$$"
    if [ "${CI:-}" = true ] || [ "${TOLLOG_TEST_MAKE_USER:-}" = 1 ]; then
        if useradd --system --no-create-home --shell /usr/sbin/nologin "$candidate" 2>/dev/null; then
            MADE_USER=$candidate
            PLAIN_USER=$candidate
        fi
    fi
    if [ -z "$PLAIN_USER" ] && id nobody >/dev/null 2>&1; then
        PLAIN_USER=nobody
    fi
fi

RESULTS=()
CASE=""
CASE_FAILURES=0
EXPECTED_LOG=""

# The pane of the last run gone, and what its shell recorded.
end_pane() {
    e2e_kill_session
    rm -f "$E2E_DIR/ended" "$E2E_DIR/status" "$E2E_DIR/stty"
}

# A fresh empty directory for the next case.
case_begin() {
    CASE=$1
    CASE_FAILURES=$E2E_FAILURES
    EXPECTED_LOG=""
    end_pane
    chmod -R u+rwX "$RUN" 2>/dev/null
    rm -rf "$RUN"
    mkdir -p "$RUN"
    chmod 755 "$RUN"
}

case_skip() {
    echo "$CASE: skipped: $1"
    RESULTS+=("$(printf '%-26s skipped (%s)' "$CASE" "$1")")
}

case_end() {
    local result=passed
    [ "$E2E_FAILURES" -eq "$CASE_FAILURES" ] || result=FAILED
    RESULTS+=("$(printf '%-26s %s' "$CASE" "$result")")
    if [ "$result" = FAILED ]; then
        echo "--- $CASE: the pane ---"
        e2e_screen
    fi
}

# Every name in the directory with its type, mode, size, time of change
# and link target, and a checksum of every regular file that can be read,
# except for the case's monthly log.
manifest() {
    (
        cd "$RUN" || exit 1
        find . -mindepth 1 ! -name "${EXPECTED_LOG:-/}" -printf '%P %y %m %s %T@ %l\n' | sort
        find . -mindepth 1 -type f -readable ! -name "${EXPECTED_LOG:-/}" -print0 | sort -z | xargs -0r cksum
    )
}

# Starts the program in the case's directory; the words given run before
# it in its shell (a ulimit), the user's name runs it as that user, and the
# third argument holds redirections for it. With NO_MENU_WAIT set, it does
# not wait for the main menu; PROGRAM_PARENT holds a command that runs it.
start_program() {
    local as_user=${1:-} before=${2:-} redirections=${3:-}
    local run_as=""
    if [ -n "$as_user" ] && [ "$as_user" != "$(id -un)" ]; then
        run_as="setpriv --reuid=$(id -u "$as_user") --regid=$(id -g "$as_user") --clear-groups"
    fi
    cat >"$E2E_DIR/program.sh" <<SCRIPT
#!/usr/bin/env bash
$before
exec $run_as ${PROGRAM_PARENT:-} "$REAL_BINARY" $redirections
SCRIPT
    chmod 755 "$E2E_DIR/program.sh"
    E2E_BINARY="$E2E_DIR/program.sh"
    BEFORE=$(manifest)
    e2e_start 25 80
    [ -n "${NO_MENU_WAIT:-}" ] || e2e_wait_for "Show total time this month"
}

# Item 1 or 2 with the month typed, up to the screen the item ends on.
take_item() {
    local item=$1 month=$2
    e2e_keys "F$item"
    e2e_wait_for "What month (01..12)....?" || return 1
    [ -z "$month" ] || e2e_keys -l "$month"
    e2e_keys Enter
}

back_to_menu() {
    e2e_keys x
    e2e_wait_for "Select with Highlighted bar" 20
}

# The item fails: the error notice, never the prompt of a success; a key
# brings the menu back.
item_fails() {
    take_item "$@" || return 1
    e2e_wait_for "An error as occured that I can not handle" 60 || return 1
    # The notice has its own prompt on row 9; the item's is on row 21. Both
    # blink together: read row 21 where row 9 shows its prompt.
    e2e_wait_at 9 27 "Press Any Key to Continue" || return 1
    if [ "$(e2e_cell_text 21 27 25 "$E2E_CAPTURE")" = "Press Any Key to Continue" ]; then
        e2e_fail "$CASE: item $1 shows the prompt of a success under the notice"
    fi
    back_to_menu
}

# The item ends normally with its prompt.
item_works() {
    take_item "$@" || return 1
    e2e_wait_for "Press Any Key to Continue" 60 || return 1
    if e2e_screen | grep -qF "An error as occured"; then e2e_fail "$CASE: item $1 failed"; fi
}

# Fails the case when the directory is not as it was, and shows how.
expect_directory_as_before() {
    if [ "$(manifest)" != "$BEFORE" ]; then
        e2e_fail "$CASE: the directory changed"
        diff <(echo "$BEFORE") <(manifest)
    fi
}

# Item 4; the terminal given back; nothing but the monthly log changed.
quit_and_check() {
    e2e_keys F4
    e2e_wait_exit 20 || return 1
    [ "$(e2e_status)" = 0 ] || e2e_fail "$CASE: exit status $(e2e_status), expected 0"
    e2e_expect_terminal_restored
    expect_directory_as_before
}

# The program has ended by itself with this status and this one line on
# standard error (redirected to $E2E_DIR/stderr), the terminal restored and
# the directory as it was.
ended_with_line() {
    local status=$1 line=$2
    e2e_wait_exit 10
    [ "$(e2e_status)" = "$status" ] || e2e_fail "$CASE: exit status $(e2e_status), expected $status"
    [ "$(cat "$E2E_DIR/stderr")" = "$line" ] ||
        e2e_fail "$CASE: standard error held: $(head -c 300 "$E2E_DIR/stderr")"
    e2e_expect_terminal_restored
    [ "$(manifest)" = "$BEFORE" ] || e2e_fail "$CASE: the directory changed"
}

sample_call_log() { cp "$SAMPLE" "$RUN/TOLLOG.TIM"; }

# An earlier monthly log, which a failed extraction must leave as it is.
earlier_log() { printf 'earlier\r\n' >"$RUN/TOLLOG03.LOG"; }

# --- The call log cannot be read: both items fail, nothing is created. ---

call_log_case() {
    local name=$1 user=${2:-}
    case_begin "$name"
    "make_$name"
    earlier_log
    start_program "$user" || { case_end; return; }
    item_fails 1 03 && item_fails 2 03 && quit_and_check
    case_end
}
make_call_log_missing() { :; }
make_call_log_directory() { mkdir "$RUN/TOLLOG.TIM"; }
make_call_log_dangling_link() { ln -s no-such-file "$RUN/TOLLOG.TIM"; }
make_call_log_unreadable() { sample_call_log; chmod 000 "$RUN/TOLLOG.TIM"; }

call_log_case call_log_missing
call_log_case call_log_directory
call_log_case call_log_dangling_link
if [ -n "$PLAIN_USER" ]; then
    call_log_case call_log_unreadable "$PLAIN_USER"
else
    CASE=call_log_unreadable
    case_skip "running as root without a way to make an unprivileged user"
fi

# --- The monthly log cannot be written. ---

case_begin monthly_log_name_too_long
sample_call_log
long_month=$(printf '5%.0s' {1..250})
start_program && item_fails 2 "$long_month" && quit_and_check
case_end

case_begin monthly_log_read_only_directory
if [ -n "$PLAIN_USER" ]; then
    sample_call_log
    chmod 555 "$RUN"
    if start_program "$PLAIN_USER"; then
        item_works 1 03 && back_to_menu && item_fails 2 03 && quit_and_check
    fi
    case_end
else
    case_skip "running as root without a way to make an unprivileged user"
fi

# --- Huge lines. ---

# One record whose date line is 100 MB long: the normal path, and the
# monthly log is the call log itself, byte for byte.
case_begin line_of_100_mb
EXPECTED_LOG=TOLLOG03.LOG
{
    printf '3/05/87 '
    head -c 100000000 /dev/zero | tr '\0' 'x'
    printf '\r\nD CAPAL 00:00:01:02 Disconnect\r\n'
} >"$RUN/TOLLOG.TIM"
if start_program && item_works 1 03; then
    e2e_expect_at 17 27 "Total time...Hours: 0 Min: 1 Sec: 2 "
    e2e_expect_at 13 27 "The first date was.....3-05 "
    back_to_menu && item_works 2 03 && back_to_menu && quit_and_check
    cmp -s "$RUN/TOLLOG03.LOG" "$RUN/TOLLOG.TIM" || e2e_fail "$CASE: TOLLOG03.LOG is not the one record"
fi
case_end

# A 1 GB call log of one line (200 MB of text, then a hole read as NUL
# bytes, which lines drop), far more than the memory the program may have:
# lines stream through the read buffer, so both items work, and the
# earlier monthly log is replaced by an empty one.
case_begin a_line_larger_than_memory
if ldd "$REAL_BINARY" 2>/dev/null | grep -q libasan; then
    case_skip "built with AddressSanitizer"
else
    EXPECTED_LOG=TOLLOG03.LOG
    head -c 200000000 /dev/zero | tr '\0' 'x' >"$RUN/TOLLOG.TIM"
    truncate -s 1G "$RUN/TOLLOG.TIM"
    earlier_log
    if start_program "" "ulimit -v 262144"; then
        item_works 1 03 && back_to_menu && item_works 2 03 && back_to_menu && quit_and_check
        [ -f "$RUN/TOLLOG03.LOG" ] && [ ! -s "$RUN/TOLLOG03.LOG" ] || e2e_fail "$CASE: TOLLOG03.LOG is not empty"
    fi
    case_end
fi

# An address space too small to start in: status 70 and one line on
# standard error, or the normal start, never an abort or a crash. The
# smallest limit the program starts under (keys from /dev/null: it ends at
# once with status 1) is searched for first; then every limit in 4 KiB
# steps from 256 KiB above it down to where not even --version runs (the
# system's loader fails there, before the program); the command for
# scripts under each of them ends by itself too. Then, in the terminal,
# a limit just below the smallest: nothing of the terminal is touched and
# the directory stays; and one comfortably above it: the menu, and item 4.
case_begin address_space_limits
if ldd "$REAL_BINARY" 2>/dev/null | grep -q libasan; then
    case_skip "built with AddressSanitizer"
elif ! command -v prlimit >/dev/null 2>&1; then
    case_skip "no prlimit"
else
    sample_call_log
    # 0: it started; 1: too little; 2: anything else.
    run_under() {
        prlimit --as="$1" "$REAL_BINARY" </dev/null >/dev/null 2>"$E2E_DIR/stderr"
        local status=$? line
        line=$(cat "$E2E_DIR/stderr")
        if [ "$status" = 1 ] && [ "$line" = "tollog: the keyboard input has ended" ]; then return 0; fi
        if [ "$status" = 70 ] && [ "$line" = "tollog: not enough memory to run" ]; then return 1; fi
        echo "under $1 bytes: status $status, standard error: $(head -c 300 "$E2E_DIR/stderr")"
        return 2
    }
    low=$((1 << 20)) high=$((256 << 20))
    (cd "$RUN" && run_under "$high") || e2e_fail "$CASE: no start under $high bytes"
    while [ $((high - low)) -gt 4096 ]; do
        middle=$(((low + high) / 2 / 4096 * 4096))
        [ "$middle" -gt "$low" ] || break
        if (cd "$RUN" && run_under "$middle" >/dev/null); then high=$middle; else low=$middle; fi
    done
    echo "$CASE: the smallest address space it starts in: $high bytes"
    BEFORE=$(manifest)
    limits=0
    for ((limit = high + (256 << 10); limit > 0; limit -= 4096)); do
        # (A second command keeps the subshell, which then tells the
        # loader's crash to /dev/null, not to the test's output.)
        (prlimit --as="$limit" "$REAL_BINARY" --version >/dev/null 2>&1; exit $?) 2>/dev/null || break
        limits=$((limits + 1))
        (cd "$RUN" && run_under "$limit")
        [ $? -le 1 ] || e2e_fail "$CASE: under $limit bytes the program neither started nor said why"
        # The command for scripts too ends by itself, whatever it says.
        (cd "$RUN" && prlimit --as="$limit" "$REAL_BINARY" report 03 >/dev/null 2>&1; exit $?) 2>/dev/null
        status=$?
        [ "$status" -lt 128 ] || e2e_fail "$CASE: under $limit bytes the report command ended with status $status"
    done
    echo "$CASE: $limits limits down to $limit bytes, where --version no longer runs"
    [ "$(manifest)" = "$BEFORE" ] || e2e_fail "$CASE: the directory changed"

    NO_MENU_WAIT=1 start_program "" "ulimit -v $(((high - 8192) / 1024))" "2>$E2E_DIR/stderr"
    ended_with_line 70 "tollog: not enough memory to run"
    end_pane
    start_program "" "ulimit -v $(((high + (256 << 10)) / 1024))" && quit_and_check
    case_end
fi

# A damaged terminfo entry for the terminal (TERMINFO=dir with a damaged
# copy of the system's xterm-256color): the program reads it as no entry,
# takes the terminal for an ANSI one and says so in one line on standard
# error. Three typical damages in the terminal, then 300 copies damaged at
# random with keys from /dev/null, none of which may crash it.
case_begin terminfo_entry_damaged
xterm_entry=""
for directory in /etc/terminfo /lib/terminfo /usr/share/terminfo; do
    [ -f "$directory/x/xterm-256color" ] && xterm_entry=$directory/x/xterm-256color && break
done
if [ -z "$xterm_entry" ]; then
    case_skip "no xterm-256color in the terminfo database"
elif ! command -v python3 >/dev/null 2>&1; then
    case_skip "no python3 to damage its copies"
else
    sample_call_log
    # Copies in $E2E_DIR/terminfo/<n>/x/xterm-256color: 0 cut in its string
    # offsets, 1 a string offset far out of its table, 2 the extended
    # section's first name offset out of its table, 3.. random damage.
    python3 - "$xterm_entry" "$E2E_DIR/terminfo" <<'PYTHON'
import os, random, struct, sys
data = open(sys.argv[1], "rb").read()
names, flags, numbers, texts, table = struct.unpack_from("<5h", data, 2)
number_size = 4 if struct.unpack_from("<h", data)[0] == 0o1036 else 2
offsets = 12 + names + flags
offsets += offsets % 2
offsets += number_size * numbers
extended = offsets + 2 * texts + table
extended += extended % 2
e_flags, e_numbers, e_texts = struct.unpack_from("<3h", data, extended)
e_names = extended + 10 + e_flags
e_names += e_names % 2
e_names += number_size * e_numbers + 2 * e_texts
copies = [data[: offsets + 7],
          data[:offsets] + struct.pack("<h", 0x7000) + data[offsets + 2 :],
          data[:e_names] + struct.pack("<h", 0x7000) + data[e_names + 2 :]]
r = random.Random(21)
for i in range(300):
    b = bytearray(data)
    if i % 5 == 0:
        b = b[: r.randrange(len(b))]
    else:
        for _ in range(r.randint(1, 8)):
            b[r.randrange(len(b))] = r.randrange(256)
    copies.append(bytes(b))
for n, copy in enumerate(copies):
    os.makedirs(os.path.join(sys.argv[2], str(n), "x"))
    open(os.path.join(sys.argv[2], str(n), "x", "xterm-256color"), "wb").write(copy)
PYTHON
    notice_for() { echo "tollog: the terminfo entry $E2E_DIR/terminfo/$1/x/xterm-256color is damaged; this terminal is taken for an ANSI terminal"; }
    for n in 0 1 2; do
        if start_program "" "export TERMINFO=$E2E_DIR/terminfo/$n TERM=xterm-256color" "2>$E2E_DIR/stderr"; then
            item_works 1 03 && back_to_menu && quit_and_check
            [ "$(cat "$E2E_DIR/stderr")" = "$(notice_for $n)" ] ||
                e2e_fail "$CASE: damage $n: standard error held: $(head -c 300 "$E2E_DIR/stderr")"
        fi
        end_pane
    done
    refused=0
    for ((n = 3; n < 303; n++)); do
        (cd "$RUN" && TERMINFO=$E2E_DIR/terminfo/$n TERM=xterm-256color "$REAL_BINARY" </dev/null >/dev/null 2>"$E2E_DIR/stderr") 2>/dev/null
        status=$?
        ended="tollog: the keyboard input has ended"
        case "$(cat "$E2E_DIR/stderr")" in
            "$ended") ;;
            "$(notice_for $n)"$'\n'"$ended") refused=$((refused + 1)) ;;
            *) e2e_fail "$CASE: copy $n: standard error held: $(head -c 300 "$E2E_DIR/stderr")" ;;
        esac
        [ "$status" = 1 ] || e2e_fail "$CASE: copy $n: exit status $status, expected 1"
    done
    echo "$CASE: $refused of 300 randomly damaged copies taken for damaged"
    case_end
fi

# --- Links, limits and signals. ---

# The extraction's file for month 03 of the sample call log.
sample_extract() {
    local source
    source=$(cd "$E2E_SOURCE" && pwd)
    (cd "$E2E_DIR" && rm -rf awk-run && mkdir awk-run && cd awk-run &&
        awk -v month=03 -f "$source/bench/awk/month.awk" -f "$source/bench/awk/extract.awk" "$source/examples/TOLLOG.TIM" &&
        cat TOLLOG03.LOG)
}

# The program's process id (not the script's, which it replaced).
program_pid() { E2E_BINARY=$REAL_BINARY e2e_program_pid; }

# TOLLOG03.LOG is a plain file of its own holding the month's records.
monthly_log_made() {
    local log="$RUN/TOLLOG03.LOG"
    if [ -L "$log" ] || [ ! -f "$log" ] || [ "$(stat -c %h "$log")" != 1 ]; then
        e2e_fail "$CASE: TOLLOG03.LOG is not a file of its own"
    elif ! cmp -s "$log" <(sample_extract); then
        e2e_fail "$CASE: TOLLOG03.LOG does not hold the month's records"
    fi
}

# A link at the monthly log's name, to the call log or anywhere else: the
# extraction works and puts a file of its own there; the call log (in the
# manifest) and the file outside stay byte for byte, a dangling link's
# target is not created.
OUTSIDE="$E2E_DIR/outside"
link_case() {
    local name=$1
    case_begin "$name"
    EXPECTED_LOG=TOLLOG03.LOG
    sample_call_log
    printf 'not the program\x27s\r\n' >"$OUTSIDE"
    rm -f "$OUTSIDE.missing"
    local outside_before
    outside_before=$(cksum <"$OUTSIDE")
    "make_$name"
    if start_program; then
        item_works 2 03 && back_to_menu && quit_and_check
        monthly_log_made
        [ "$(cksum <"$OUTSIDE")" = "$outside_before" ] || e2e_fail "$CASE: the file outside changed"
        [ ! -e "$OUTSIDE.missing" ] || e2e_fail "$CASE: the dangling link's target was created"
    fi
    case_end
}
make_link_symbolic_to_call_log() { ln -s TOLLOG.TIM "$RUN/TOLLOG03.LOG"; }
make_link_hard_to_call_log() { ln "$RUN/TOLLOG.TIM" "$RUN/TOLLOG03.LOG"; }
make_link_out_of_directory() { ln -s "$OUTSIDE" "$RUN/TOLLOG03.LOG"; }
make_link_dangling() { ln -s "$OUTSIDE.missing" "$RUN/TOLLOG03.LOG"; }
make_link_to_dev_full() { ln -s /dev/full "$RUN/TOLLOG03.LOG"; }
for name in link_symbolic_to_call_log link_hard_to_call_log link_out_of_directory link_dangling link_to_dev_full; do
    link_case "$name"
done

# The command for scripts with its words, in the case's directory, with no
# terminal: its status in COMMAND_STATUS, its standard output in
# $E2E_DIR/out, its standard error in $E2E_DIR/stderr.
run_command() {
    (cd "$RUN" && "$REAL_BINARY" "$@" </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/stderr")
    COMMAND_STATUS=$?
}

# The call log a symbolic link to the monthly log's name, the records
# stored there: replacing that name would replace the call log. Item 1
# reads it; item 2 and the command fail and write nothing.
case_begin call_log_link_to_monthly_log
cp "$SAMPLE" "$RUN/TOLLOG03.LOG"
ln -s TOLLOG03.LOG "$RUN/TOLLOG.TIM"
if start_program; then
    item_works 1 03 && back_to_menu && item_fails 2 03 && quit_and_check
    run_command extract 03
    [ "$COMMAND_STATUS" = 1 ] || e2e_fail "$CASE: the command's status is $COMMAND_STATUS, expected 1"
    [ "$(cat "$E2E_DIR/stderr")" = "tollog: the monthly log extraction: TOLLOG03.LOG: is TOLLOG.TIM itself" ] ||
        e2e_fail "$CASE: the command said: $(head -c 300 "$E2E_DIR/stderr")"
    [ ! -s "$E2E_DIR/out" ] || e2e_fail "$CASE: the command printed $(head -c 300 "$E2E_DIR/out")"
    [ "$(manifest)" = "$BEFORE" ] || e2e_fail "$CASE: the command changed the directory"
    cmp -s "$RUN/TOLLOG03.LOG" "$SAMPLE" || e2e_fail "$CASE: the call log changed"
fi
case_end

# A call log whose month 03 makes a monthly log of some 300 KB.
large_call_log() {
    awk 'BEGIN { for (i = 0; i < 5000; i++)
        printf "3/%02d/87 21:14 Dial CAPAL\r\nCONNECT 1200\r\nD CAPAL 00:00:%02d:%02d Disconnect\r\n", i % 28 + 1, i % 60, i % 59 }' \
        >"$RUN/TOLLOG.TIM"
}

# The file size limit: SIGXFSZ is ignored, the write beyond the limit fails,
# the notice shows, the earlier monthly log stays, no temporary file is left.
case_begin file_size_limit
large_call_log
earlier_log
start_program "" "ulimit -f 10" && item_fails 2 03 && quit_and_check
case_end

# A full disk while an earlier monthly log is replaced: a small file system
# of its own, filled up. The earlier log stays whole.
case_begin disk_full
if mount -t tmpfs -o size=1m tmpfs "$RUN" 2>/dev/null; then
    large_call_log
    earlier_log
    cat /dev/zero >"$RUN/filler" 2>/dev/null
    start_program && item_fails 2 03 && quit_and_check
    end_pane
    umount -l "$RUN"
    case_end
else
    case_skip "no tmpfs can be mounted here"
fi

# A signal whose default action ends the process, at the main menu: the
# terminal given back, status 128 + n.
signal_case() {
    local signal=$1
    case_begin "signal_$signal"
    sample_call_log
    if start_program; then
        kill -s "$signal" "$(program_pid)"
        e2e_wait_exit 10
        local expected=$((128 + $(kill -l "$signal")))
        [ "$(e2e_status)" = "$expected" ] || e2e_fail "$CASE: exit status $(e2e_status), expected $expected"
        e2e_expect_terminal_restored
        [ "$(manifest)" = "$BEFORE" ] || e2e_fail "$CASE: the directory changed"
    fi
    case_end
}
for signal in USR1 USR2 ALRM VTALRM PROF XCPU; do signal_case "$signal"; done

# Stops, continues and resizes for two seconds at the main menu. The pane's
# shell runs without job control, so nobody could continue a stopped
# program: the system drops each stop, and the program gives the terminal
# back and takes it again for each. Then it runs in its own modes, shows
# the menu, and F4 ends it.
case_begin stop_continue_resize_storm
sample_call_log
E2E_BEFORE="set +m"
if start_program; then
    pid=$(program_pid)
    deadline=$((SECONDS + 2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        for signal in TSTP WINCH CONT TSTP CONT WINCH; do kill -s "$signal" "$pid" 2>/dev/null; done
    done
    e2e_settle
    modes=$(e2e_pane_modes)
    grep -qE '(^|[ ])-echo([ ]|$)' <<<"$modes" || e2e_fail "$CASE: echo is on while the program runs"
    grep -qE '(^|[ ])-icanon([ ]|$)' <<<"$modes" || e2e_fail "$CASE: canonical input is on while the program runs"
    e2e_expect_at 6 31 "Wirestride Time Recorder"
    quit_and_check
fi
E2E_BEFORE=
case_end

# Stops and continues in quick succession at the main menu, most of the
# stops cancelled by the continue after them before the program looks, some
# carried out, and a last continue. The parent keeps the program its
# terminal's foreground job throughout (a shell would take the terminal back
# at the first stop carried out, and the program, continued from elsewhere,
# would wait as a background job for fg): after the last continue the
# program runs, never stopped, in its own modes, the menu painted anew.
case_begin stop_then_continue_pairs
sample_call_log
earlier_log
if command -v python3 >/dev/null 2>&1; then
    rm -f "$E2E_DIR/job.pid"
    PROGRAM_PARENT="python3 $E2E_SOURCE/tests/e2e/foreground_job.py $E2E_DIR/job.pid"
    if start_program; then
        pid=$(cat "$E2E_DIR/job.pid")
        left_stopped=0
        for round in 1 2 3 4 5 6; do
            for pause in 0.002 0.001 0 0 0; do
                for _ in 1 2 3 4; do
                    kill -s TSTP "$pid"
                    [ "$pause" = 0 ] || sleep "$pause"
                    kill -s CONT "$pid"
                done
            done
            kill -s CONT "$pid"
            for ((i = 0; i < 5; i++)); do
                sleep 0.05
                case $(ps -o stat= -p "$pid") in T*) left_stopped=$((left_stopped + 1)) && break ;; esac
            done
            kill -s CONT "$pid"  # for the next round
        done
        e2e_settle
        [ "$left_stopped" = 0 ] || e2e_fail "$CASE: stopped after the last continue in $left_stopped of 6 rounds"
        modes=$(e2e_pane_modes)
        grep -qE '(^|[ ])-echo([ ]|$)' <<<"$modes" || e2e_fail "$CASE: echo is on while the program runs"
        grep -qE '(^|[ ])-icanon([ ]|$)' <<<"$modes" || e2e_fail "$CASE: canonical input is on while the program runs"
        e2e_expect_at 6 31 "Wirestride Time Recorder"
        item_works 1 03 && back_to_menu && quit_and_check
    fi
    PROGRAM_PARENT=
    case_end
else
    case_skip "no python3 to keep the program the foreground job"
fi

# Standard input (and output) closed: the end of keyboard input at once,
# one line on standard error, status 1, the terminal as it was.
closed_descriptors_case() {
    local name=$1 redirections=$2
    case_begin "$name"
    sample_call_log
    NO_MENU_WAIT=1 start_program "" "" "$redirections 2>$E2E_DIR/stderr"
    ended_with_line 1 "tollog: the keyboard input has ended"
    case_end
}
closed_descriptors_case standard_input_closed "<&-"
closed_descriptors_case standard_input_and_output_closed "<&- >&-"

# The file read is a FIFO whose writer holds it open and sends nothing:
# what the item has printed is on the screen while the read waits, a
# SIGTERM ends the program at once, and so does the end of its terminal.
# The writer sends its bytes, if any, then nothing more; the case goes on
# once they are in the FIFO.
fifo_writer() {
    rm -f "$E2E_DIR/fifo-ready"
    (exec 3<>"$1"; printf '%s' "$2" >&3; touch "$E2E_DIR/fifo-ready"; exec sleep 120) &
    FIFO_WRITER=$!
    for ((i = 0; i < 100; i++)); do
        [ -f "$E2E_DIR/fifo-ready" ] && break
        sleep 0.02
    done
}
# The FIFO's writer gone, and the case's verdict.
fifo_case_end() {
    kill "$FIFO_WRITER" 2>/dev/null
    wait "$FIFO_WRITER" 2>/dev/null
    case_end
}
fifo_case() {
    local name=$1 item=$2 fifo=$3 shown=$4 ending=$5 bytes=${6:-}
    case_begin "$name"
    earlier_log
    [ "$fifo" = TOLLOG.TIM ] || sample_call_log
    [ "$fifo" = TOLLOG03.LOG ] && rm -f "$RUN/TOLLOG03.LOG"
    mkfifo "$RUN/$fifo"
    fifo_writer "$RUN/$fifo" "$bytes"
    if start_program; then
        pid=$(program_pid)
        if [ "$item" = 3 ]; then
            e2e_keys F3
            e2e_wait_for "What month do you want to use" && e2e_keys 0 3 Enter
        else
            take_item "$item" 03
        fi
        e2e_wait_for "$shown" 5
        if [ "$ending" = TERM ]; then
            kill -s TERM "$pid"
            e2e_wait_exit 5
            [ "$(e2e_status)" = 143 ] || e2e_fail "$CASE: exit status $(e2e_status), expected 143"
            e2e_expect_terminal_restored
            expect_directory_as_before
        else
            e2e_kill_session
            e2e_expect_gone "$pid" "$CASE: the program lingers after its terminal has gone"
        fi
    fi
    fifo_case_end
}
# The report's figures of the record sent, the extraction's announcement
# and the listing's first picture, all zeros, are what the read waits with.
fifo_case fifo_call_log_report 1 TOLLOG.TIM "Total time...Hours: 0 Min: 1 Sec: 2" TERM \
    $'3/05/87 21:14 Dial CAPAL\r\nD CAPAL 00:00:01:02 Disconnect\r\n'
fifo_case fifo_call_log_extraction 2 TOLLOG.TIM "Name TOLLOG03.LOG on present drive" TERM
fifo_case fifo_monthly_log_listing 3 TOLLOG03.LOG "Complete Listing Log" TERM
fifo_case fifo_call_log_terminal_gone 2 TOLLOG.TIM "Name TOLLOG03.LOG on present drive" HUP

# A month typed outside ASCII in a UTF-8 terminal names its monthly log in
# UTF-8, which the listing then finds under the same month.
case_begin month_in_utf8
sample_call_log
EXPECTED_LOG="TOLLOGé.LOG"
if start_program && item_works 2 é; then
    e2e_expect_at 15 27 "Name TOLLOGé.LOG on present drive"
    back_to_menu
    e2e_keys F3
    e2e_wait_for "What month do you want to use" && e2e_keys -l é && e2e_keys Enter
    e2e_wait_for "Press Any Key to Continue" 10
    e2e_screen | grep -qF "An error as occured" && e2e_fail "$CASE: the listing did not find TOLLOGé.LOG"
    back_to_menu && quit_and_check
    [ -f "$RUN/TOLLOGé.LOG" ] || e2e_fail "$CASE: no TOLLOGé.LOG: $(cd "$RUN" && ls | od -c | head -5)"
fi
case_end

# --- A call log nobody writes, abrupt endings, the earlier log's protection. ---

# A FIFO as the call log that no writer ever opens: the item waits for one
# with its announcement on the screen, as a reader that waits at the open
# would; an earlier monthly log of some megabytes stays exactly as it was,
# and SIGTERM ends the wait.
case_begin fifo_call_log_no_writer
head -c 5000000 /dev/zero | tr '\0' 'x' >"$RUN/TOLLOG03.LOG"
mkfifo "$RUN/TOLLOG.TIM"
if start_program && take_item 2 03 && e2e_wait_for "Name TOLLOG03.LOG on present drive"; then
    e2e_settle
    e2e_screen | grep -qF "Press Any Key" && e2e_fail "$CASE: the item did not wait for a writer"
    [ "$(manifest)" = "$BEFORE" ] || e2e_fail "$CASE: the directory changed while the item waited"
    kill -s TERM "$(program_pid)"
    e2e_wait_exit 5
    [ "$(e2e_status)" = 143 ] || e2e_fail "$CASE: exit status $(e2e_status), expected 143"
    e2e_expect_terminal_restored
    [ "$(manifest)" = "$BEFORE" ] || e2e_fail "$CASE: the directory changed"
fi
case_end

# The same FIFO, and a writer comes once the item waits: the item reads all
# it sends, up to the writer's end, and makes the month's log of it.
case_begin fifo_call_log_writer_comes_later
EXPECTED_LOG=TOLLOG03.LOG
earlier_log
mkfifo "$RUN/TOLLOG.TIM"
if start_program && take_item 2 03 && e2e_wait_for "Name TOLLOG03.LOG on present drive"; then
    e2e_settle
    # Bounded: a program that has stopped reading leaves no reader to open
    # the FIFO for.
    timeout 10 dd if="$SAMPLE" of="$RUN/TOLLOG.TIM" status=none || e2e_fail "$CASE: nobody read the FIFO"
    BEFORE=$(manifest)  # the FIFO's time of change is the writer's
    e2e_wait_for "Press Any Key to Continue" 10 && back_to_menu && quit_and_check
    monthly_log_made
fi
case_end

# The program ends abruptly while item 2 writes the new monthly log (the
# call log a FIFO whose writer has sent some records and then nothing):
# killed, crashed, or a second SIGTERM at once after the first (which the
# program may have unwound from by then, or not: status 143 either way).
# The earlier monthly log stays as it was and no temporary file is left.
abrupt_end_case() {
    local name=$1 status=$2
    shift 2
    case_begin "$name"
    earlier_log
    mkfifo "$RUN/TOLLOG.TIM"
    fifo_writer "$RUN/TOLLOG.TIM" "$(head -c 3000 "$SAMPLE")"
    # No core file in the directory.
    if start_program "" "ulimit -c 0" && take_item 2 03 && e2e_wait_for "Name TOLLOG03.LOG on present drive"; then
        e2e_settle
        local pid signal
        pid=$(program_pid)
        for signal in "$@"; do kill -s "$signal" "$pid"; done
        e2e_wait_exit 5
        [ "$(e2e_status)" = "$status" ] || e2e_fail "$CASE: exit status $(e2e_status), expected $status"
        # Nothing gives the terminal back after SIGKILL.
        [ "$1" = KILL ] || e2e_expect_terminal_restored
        expect_directory_as_before
    fi
    fifo_case_end
}
if python3 -c 'import os, sys; os.close(os.open(sys.argv[1], os.O_TMPFILE | os.O_WRONLY, 0o600))' "$E2E_DIR" 2>/dev/null; then
    abrupt_end_case abrupt_end_kill 137 KILL
else
    CASE=abrupt_end_kill
    case_skip "the file system here makes no unnamed files, and nothing can answer SIGKILL"
fi
abrupt_end_case abrupt_end_segv 139 SEGV
abrupt_end_case abrupt_end_bus 135 BUS
abrupt_end_case abrupt_end_abrt 134 ABRT
abrupt_end_case abrupt_end_second_term 143 TERM TERM

# Waits until the program holds a file open whose name matches the
# extended regular expression (its new monthly log, made without a name,
# shows as "#<n> (deleted)", and under a temporary name as ".tollog-...").
program_holds() {
    local pid=$1 pattern=$2 i
    for ((i = 0; i < 200; i++)); do
        ls -l "/proc/$pid/fd" 2>/dev/null | grep -qE -- "$pattern" && return 0
        sleep 0.02
    done
    e2e_fail "$CASE: the program never opened $pattern"
    return 1
}

# The command for scripts ended by a signal while it makes the monthly log
# (the call log a FIFO whose writer has sent some records and then
# nothing), run in the pane as a job of its shell: it removes what it made,
# leaves the earlier log whole and dies by the same signal, which the shell
# sees as 128 + n; the terminal is as the shell left it.
command_signal_case() {
    local signal=$1
    case_begin "command_signal_$signal"
    earlier_log
    mkfifo "$RUN/TOLLOG.TIM"
    fifo_writer "$RUN/TOLLOG.TIM" "$(head -c 3000 "$SAMPLE")"
    # SIGINT at its default, as an interactive shell leaves it, whatever
    # the test's own parent did with it; the pane's shell, which would end
    # itself too when its job dies by SIGINT, traps it to note the status.
    if NO_MENU_WAIT=1 PROGRAM_PARENT="env --default-signal=INT" E2E_BEFORE="trap : INT" \
        start_program "" "" "extract 03 >$E2E_DIR/out 2>$E2E_DIR/stderr"; then
        local pid
        for ((i = 0; i < 100; i++)); do
            pid=$(program_pid)
            [ -n "$pid" ] && break
            sleep 0.02
        done
        if program_holds "$pid" '\(deleted\)|/\.tollog-'; then
            kill -s "$signal" "$pid"
            e2e_wait_exit 5
            local expected=$((128 + $(kill -l "$signal")))
            [ "$(e2e_status)" = "$expected" ] || e2e_fail "$CASE: exit status $(e2e_status), expected $expected"
            [ ! -s "$E2E_DIR/out" ] && [ ! -s "$E2E_DIR/stderr" ] ||
                e2e_fail "$CASE: the command wrote: $(head -c 300 "$E2E_DIR/out" "$E2E_DIR/stderr")"
            e2e_expect_terminal_restored
            expect_directory_as_before
        fi
    fi
    fifo_case_end
}
if env --default-signal=INT true 2>/dev/null; then
    for signal in INT TERM HUP; do command_signal_case "$signal"; done
else
    CASE=command_signal
    case_skip "no env --default-signal to undo an ignored SIGINT"
fi

# The command under the file size limit: SIGXFSZ ignored, the write fails,
# one line and status 1, the earlier log whole, no temporary file.
case_begin command_file_size_limit
large_call_log
earlier_log
BEFORE=$(manifest)
(ulimit -f 10 && run_command extract 03 && exit "$COMMAND_STATUS")
status=$?
[ "$status" = 1 ] || e2e_fail "$CASE: status $status, expected 1"
[ "$(cat "$E2E_DIR/stderr")" = "tollog: the monthly log extraction: TOLLOG03.LOG: File too large" ] ||
    e2e_fail "$CASE: the command said: $(head -c 300 "$E2E_DIR/stderr")"
[ "$(manifest)" = "$BEFORE" ] || e2e_fail "$CASE: the directory changed"
case_end

# The earlier log's protection cannot be given to the new file after it
# has its temporary name (a preloaded library: no unnamed files, no change
# of mode): one line and status 1, the earlier log whole, no temporary
# name left.
case_begin command_protection_refused
preload_built=0
for compiler in cc gcc g++; do
    if command -v "$compiler" >/dev/null 2>&1 &&
        "$compiler" -x c -shared -fPIC -o "$E2E_DIR/protection_refused.so" \
            "$E2E_SOURCE/tests/e2e/protection_refused.c" -ldl 2>/dev/null; then
        preload_built=1
        break
    fi
done
if [ "$preload_built" = 1 ]; then
    sample_call_log
    earlier_log
    chmod 644 "$RUN/TOLLOG03.LOG"
    BEFORE=$(manifest)
    (
        export LD_PRELOAD="$E2E_DIR/protection_refused.so"
        # A sanitizer's runtime would otherwise insist on coming first.
        export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
        run_command extract 03
        exit "$COMMAND_STATUS"
    )
    status=$?
    [ "$status" = 1 ] || e2e_fail "$CASE: status $status, expected 1"
    [ "$(cat "$E2E_DIR/stderr")" = "tollog: the monthly log extraction: TOLLOG03.LOG: Operation not permitted" ] ||
        e2e_fail "$CASE: the command said: $(head -c 300 "$E2E_DIR/stderr")"
    [ "$(manifest)" = "$BEFORE" ] || e2e_fail "$CASE: the directory changed: $(ls -a "$RUN" | tr '\n' ' ')"
    case_end
else
    case_skip "no C compiler for the preloaded library"
fi

# A closed pipe ends the command by SIGPIPE, as any filter.
case_begin command_closed_pipe
if command -v python3 >/dev/null 2>&1; then
    sample_call_log
    BEFORE=$(manifest)
    status=$(cd "$RUN" && python3 -c 'import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
print(-subprocess.call([sys.argv[1], "report", "03"], stdout=write_end, stderr=subprocess.DEVNULL))' "$REAL_BINARY")
    [ "$status" = "$(kill -l PIPE)" ] || e2e_fail "$CASE: not ended by SIGPIPE: $status"
    [ "$(manifest)" = "$BEFORE" ] || e2e_fail "$CASE: the directory changed"
    case_end
else
    case_skip "no python3 to close the pipe"
fi

# An earlier monthly log its owner made read-only, item 2 as that owner
# (not root) in a directory the owner may write: the notice, the log as it
# was.
case_begin earlier_log_read_only
if [ -n "$PLAIN_USER" ]; then
    sample_call_log
    earlier_log
    chmod 444 "$RUN/TOLLOG03.LOG"
    chown "$PLAIN_USER" "$RUN" "$RUN/TOLLOG03.LOG" 2>/dev/null
    start_program "$PLAIN_USER" && item_fails 2 03 && quit_and_check
    case_end
else
    case_skip "running as root without a way to make an unprivileged user"
fi

# An earlier monthly log of mode 0600, another owner and an access ACL that
# lets one more user read it; item 2 as root: the new log has the same
# mode, owner, group and ACL.
acl_of() {
    python3 -c 'import os, sys
try: print(os.getxattr(sys.argv[1], "system.posix_acl_access", follow_symlinks=False).hex())
except OSError as e: print("none", e.errno)' "$1"
}
case_begin earlier_log_protection
if [ "$(id -u)" = 0 ] && [ -n "$PLAIN_USER" ]; then
    EXPECTED_LOG=TOLLOG03.LOG
    sample_call_log
    earlier_log
    chown "$PLAIN_USER:$(id -gn "$PLAIN_USER")" "$RUN/TOLLOG03.LOG"
    chmod 600 "$RUN/TOLLOG03.LOG"
    # user::rw- user:<uid of nobody>:r-- group::--- mask::r-- other::---
    python3 -c 'import os, struct, sys
none = 0xffffffff
entries = [(1, 6, none), (2, 4, 65534), (4, 0, none), (0x10, 4, none), (0x20, 0, none)]
acl = struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *e) for e in entries)
os.setxattr(sys.argv[1], "system.posix_acl_access", acl)' "$RUN/TOLLOG03.LOG" 2>/dev/null
    protection_before="$(stat -c '%a %U %G' "$RUN/TOLLOG03.LOG") $(acl_of "$RUN/TOLLOG03.LOG")"
    inode_before=$(stat -c %i "$RUN/TOLLOG03.LOG")
    if start_program && item_works 2 03; then
        back_to_menu && quit_and_check
        monthly_log_made
        protection_after="$(stat -c '%a %U %G' "$RUN/TOLLOG03.LOG") $(acl_of "$RUN/TOLLOG03.LOG")"
        [ "$protection_after" = "$protection_before" ] ||
            e2e_fail "$CASE: the new log's protection is $protection_after, the earlier one's $protection_before"
        [ "$(stat -c %i "$RUN/TOLLOG03.LOG")" != "$inode_before" ] || e2e_fail "$CASE: the earlier log was written in place"
    fi
    case_end
else
    case_skip "needs root and another user"
fi

# A directory this user may not write, holding a monthly log the user may
# write: item 2 rewrites that log in place with the month's records.
case_begin read_only_directory_writable_log
if [ "$(id -u)" = 0 ] && [ -n "$PLAIN_USER" ]; then
    EXPECTED_LOG=TOLLOG03.LOG
    sample_call_log
    earlier_log
    chown "$PLAIN_USER" "$RUN/TOLLOG03.LOG"
    inode_before=$(stat -c %i "$RUN/TOLLOG03.LOG")
    if start_program "$PLAIN_USER" && item_works 2 03; then
        back_to_menu && quit_and_check
        monthly_log_made
        [ "$(stat -c %i "$RUN/TOLLOG03.LOG")" = "$inode_before" ] || e2e_fail "$CASE: not the same file"
    fi
    case_end
else
    case_skip "needs root to make a directory another user may not write"
fi

# The command killed at moments spread over its run, up to its last step
# (the new log linked under a name of its own and renamed over an earlier
# log of 20 MB): whatever the moment, no name is left behind, the earlier
# log is whole or the new one complete, and the command ends by the signal
# or, done before it came, with status 0.
case_begin last_step_signals
if ! env -C / --default-signal=INT true 2>/dev/null; then
    case_skip "no env -C and --default-signal"
else
    # Some 12 MB of call log: a run long enough to be cut at many places.
    awk 'BEGIN { for (i = 0; i < 200000; i++)
        printf "3/%02d/87 21:14 Dial CAPAL\r\nD CAPAL 00:00:%02d:%02d Disconnect\r\n", i % 28 + 1, i % 60, i % 59 }' \
        >"$RUN/TOLLOG.TIM"
    run_command extract 03
    cp "$RUN/TOLLOG03.LOG" "$E2E_DIR/complete"
    head -c 20000000 /dev/zero | tr '\0' x >"$E2E_DIR/earlier"
    started=$(date +%s%N)
    run_command extract 03
    length=$((($(date +%s%N) - started) / 1000))  # microseconds
    program_file=$(readlink -f "$REAL_BINARY")
    outcomes=""
    for signal in INT TERM HUP; do
        for ((trial = 0; trial < 10; trial++)); do
            cp "$E2E_DIR/earlier" "$RUN/TOLLOG03.LOG"
            env -C "$RUN" --default-signal=INT "$REAL_BINARY" extract 03 >/dev/null 2>&1 &
            pid=$!
            # The signal for the program, never for the shell that starts it
            # (a copy of this script, with its traps).
            for ((i = 0; i < 200; i++)); do
                [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program_file" ] && break
                sleep 0.01
            done
            delay=$((length * trial / 9))
            sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
            kill -s "$signal" "$pid" 2>/dev/null
            wait "$pid"
            status=$?
            [ "$status" = 0 ] || [ "$status" = $((128 + $(kill -l "$signal"))) ] ||
                e2e_fail "$CASE: $signal, trial $trial: status $status"
            if cmp -s "$RUN/TOLLOG03.LOG" "$E2E_DIR/earlier"; then
                outcomes+=e
            elif cmp -s "$RUN/TOLLOG03.LOG" "$E2E_DIR/complete"; then
                outcomes+=n
            else
                e2e_fail "$CASE: $signal, trial $trial: TOLLOG03.LOG is neither the earlier log nor the new one"
            fi
            leftover=$(cd "$RUN" && find . -mindepth 1 -name '.tollog-*')
            [ -z "$leftover" ] || e2e_fail "$CASE: $signal, trial $trial: $leftover left"
        done
    done
    echo "$CASE: earlier log kept (e) or replaced (n), 10 trials each of INT, TERM, HUP: $outcomes"
    case_end
fi

# A directory with the append-only attribute takes new names and lets none
# go: the earlier log is rewritten in place, by item 2 and by the command,
# and no temporary name is made.
case_begin append_only_directory
if [ "$(id -u)" = 0 ] && command -v chattr >/dev/null 2>&1; then
    EXPECTED_LOG=TOLLOG03.LOG
    sample_call_log
    earlier_log
    inode_before=$(stat -c %i "$RUN/TOLLOG03.LOG")
    if ! chattr +a "$RUN" 2>/dev/null; then
        case_skip "the file system here has no append-only attribute"
    else
        if start_program && item_works 2 03; then
            back_to_menu && quit_and_check
            monthly_log_made
            [ "$(stat -c %i "$RUN/TOLLOG03.LOG")" = "$inode_before" ] || e2e_fail "$CASE: not the same file"
            earlier_log
            run_command extract 03
            [ "$COMMAND_STATUS" = 0 ] || e2e_fail "$CASE: the command's status is $COMMAND_STATUS: $(cat "$E2E_DIR/stderr")"
            monthly_log_made
            expect_directory_as_before
        fi
        chattr -a "$RUN"
        case_end
    fi
else
    case_skip "needs root and chattr"
fi

# A sticky directory (mode 1777) holding another user's log that this user
# may write, by its mode or by an ACL entry: the rename over it is refused,
# and item 2 rewrites it in place from the complete new log.
sticky_case() {
    local name=$1
    case_begin "$name"
    if [ "$(id -u)" = 0 ] && [ -n "$PLAIN_USER" ] && [ "$PLAIN_USER" != root ]; then
        EXPECTED_LOG=TOLLOG03.LOG
        chmod 1777 "$RUN"
        sample_call_log
        earlier_log
        "make_$name"
        local inode_before protection_before
        inode_before=$(stat -c %i "$RUN/TOLLOG03.LOG")
        protection_before="$(stat -c '%a %U %G' "$RUN/TOLLOG03.LOG") $(acl_of "$RUN/TOLLOG03.LOG")"
        if start_program "$PLAIN_USER" && item_works 2 03; then
            back_to_menu && quit_and_check
            monthly_log_made
            [ "$(stat -c %i "$RUN/TOLLOG03.LOG")" = "$inode_before" ] || e2e_fail "$CASE: not the same file"
            [ "$(stat -c '%a %U %G' "$RUN/TOLLOG03.LOG") $(acl_of "$RUN/TOLLOG03.LOG")" = "$protection_before" ] ||
                e2e_fail "$CASE: the log's protection changed"
        fi
        case_end
    else
        case_skip "needs root and another user"
    fi
}
make_sticky_directory_log_0666() { chmod 666 "$RUN/TOLLOG03.LOG"; }
make_sticky_directory_log_acl() {
    chmod 600 "$RUN/TOLLOG03.LOG"
    # user::rw- user:<the user>:rw- group::--- mask::rw- other::---
    python3 -c 'import os, struct, sys
none = 0xffffffff
entries = [(1, 6, none), (2, 6, int(sys.argv[2])), (4, 0, none), (0x10, 6, none), (0x20, 0, none)]
os.setxattr(sys.argv[1], "system.posix_acl_access", struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *e) for e in entries))' \
        "$RUN/TOLLOG03.LOG" "$(id -u "$PLAIN_USER")"
}
sticky_case sticky_directory_log_0666
sticky_case sticky_directory_log_acl

# Ctrl+Z while an item reads a call log on a FIFO, the program a job of
# the pane's shell (job control on): the stop comes at once, whatever the
# item is doing, the terminal given back while stopped; after fg the screen
# is painted anew and the item goes on. A key typed before Ctrl+Z is not
# lost to the shell: it answers the item's prompt after fg.
#  - suspend_key_while_waiting: item 2, the writer holds the FIFO open and
#    sends nothing until the stop is over, then the sample call log.
#  - suspend_key_during_a_scan: item 1, the writer sends 8 MiB again and
#    again, and the sample's records once the stop is over.
# The writer in the background: it waits for $E2E_DIR/feed-end, then
# sends the sample call log and closes the FIFO.
feeding_writer() {
    local fifo=$1 feed=$2
    rm -f "$E2E_DIR/feed-end"
    python3 -c 'import os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
chunk = (b"4/05/87 21:14 Dial CAPAL\r\nCONNECT 1200\r\n" * 200000)[: 8 << 20]
while not os.path.exists(sys.argv[3]):
    if sys.argv[2] == "feed":
        os.write(fd, chunk)
    time.sleep(0.05)
os.write(fd, open(sys.argv[4], "rb").read())
os.close(fd)' "$fifo" "$feed" "$E2E_DIR/feed-end" "$SAMPLE" &
    FIFO_WRITER=$!
}
suspend_case() {
    local name=$1 item=$2 feed=$3 shown=$4
    case_begin "$name"
    if ! command -v python3 >/dev/null 2>&1; then
        case_skip "no python3 to write the FIFO"
        return
    fi
    EXPECTED_LOG=TOLLOG03.LOG
    earlier_log
    mkfifo "$RUN/TOLLOG.TIM"
    feeding_writer "$RUN/TOLLOG.TIM" "$feed"
    if start_program && take_item "$item" 03 && e2e_wait_for "$shown"; then
        e2e_settle
        e2e_keys x C-z
        if e2e_wait_stopped; then
            e2e_expect_terminal_restored
            # The pane emptied while the program is stopped: only a paint
            # in full shows the item's screen again.
            e2e_tmux send-keys -t "$E2E_NAME" -R
            local i
            for ((i = 0; i < 100; i++)); do
                e2e_screen | grep -qF "$shown" || break
                sleep 0.05
            done
            e2e_screen | grep -qF "$shown" && e2e_fail "$CASE: the pane was not emptied"
            e2e_continue
            # Painted anew while the item still reads.
            e2e_wait_for "$shown"
            touch "$E2E_DIR/feed-end"
            # The x typed before the stop answers the item's prompt.
            if e2e_wait_for "Select with Highlighted bar" 30; then
                wait "$FIFO_WRITER"
                local others
                others=$(cd "$RUN" && find . -mindepth 1 ! -name TOLLOG.TIM ! -name TOLLOG03.LOG -printf '%P\n')
                [ -z "$others" ] || e2e_fail "$CASE: other names in the directory: $others"
                BEFORE=$(manifest)  # the FIFO's time of change is the writer's
                quit_and_check
                [ "$item" = 2 ] && monthly_log_made
            fi
        fi
    fi
    fifo_case_end
}
suspend_case suspend_key_while_waiting 2 wait "Name TOLLOG03.LOG on present drive"
suspend_case suspend_key_during_a_scan 1 feed "What month (01..12)....? 03"

# --- A keyboard typing noise. ---

# Random bytes for a few seconds, whatever they do: an extraction may make
# a monthly log of any name, and ">" (F4) in the menu ends the program,
# which must end with status 0 and the terminal restored, and is then
# started again for the rest of the noise. At the end, keys that lead back
# to the menu, and item 4. The bytes the terminal turns into signals
# (Ctrl+C, Ctrl+Z, Ctrl+\) are left out: sent in the moment after the
# program has given the terminal back, they would stop the pane's shell.
# Ctrl+C at a month entry has its own tests.
program_ended_well() {
    e2e_wait_exit 20 || return 1
    [ "$(e2e_status)" = 0 ] || e2e_fail "$CASE: exit status $(e2e_status), expected 0"
    e2e_expect_terminal_restored
}

case_begin random_keys
sample_call_log
: >"$E2E_DIR/noise"
runs=0
running=""
deadline=$((SECONDS + 4))
while [ "$SECONDS" -lt "$deadline" ]; do
    running=yes
    start_program || break
    runs=$((runs + 1))
    while [ "$SECONDS" -lt "$deadline" ] && [ ! -f "$E2E_DIR/ended" ]; do
        # Left out: the characters that signal or stop output once the
        # terminal is back in its own modes (^C ^Z ^\ ^S ^Q), and the C1
        # controls, which the terminal's echo would hand to tmux itself in
        # the moment after the program has ended. The decoder's fuzz target
        # takes every byte.
        chunk=$(head -c 24 /dev/urandom | tr -d '\003\032\034\021\023\200-\237' | od -An -v -tx1 | tr -s ' \n' ' ')
        echo "$chunk" >>"$E2E_DIR/noise"
        # shellcheck disable=SC2086
        e2e_bytes $chunk
        sleep 0.02
    done
    [ -f "$E2E_DIR/ended" ] || break
    program_ended_well || break
    end_pane
    running=""
done
# The time may run out just after the noise ended a run: then no program
# is left to bring to its end.
if [ -n "$running" ] && [ ! -f "$E2E_DIR/ended" ]; then
    # Wherever the noise left the program (a month entry, a prompt, the
    # notice, the menu), Esc empties an entry, Enter ends it or takes an
    # item, x answers a prompt and F4 quits from the menu: a few rounds
    # of these bring it to its end.
    for _ in $(seq 20); do
        [ -f "$E2E_DIR/ended" ] && break
        e2e_keys Escape Enter
        sleep 0.3
        e2e_keys x
        sleep 0.2
        e2e_keys F4
        sleep 0.3
    done
    program_ended_well
fi
echo "$CASE: $(wc -l <"$E2E_DIR/noise") bursts of random bytes over $runs runs of the program"
cmp -s "$RUN/TOLLOG.TIM" "$SAMPLE" || e2e_fail "$CASE: the call log changed"
unexpected=$(cd "$RUN" && find . -mindepth 1 ! -name TOLLOG.TIM ! -name 'TOLLOG*.LOG' -printf '%P\n')
[ -z "$unexpected" ] || e2e_fail "$CASE: files other than monthly logs appeared: $unexpected"
[ "$E2E_FAILURES" -eq "$CASE_FAILURES" ] || echo "the noise: $(tr -d '\n' <"$E2E_DIR/noise" | head -c 3000)"
case_end

printf '%s\n' "${RESULTS[@]}"
e2e_finish
