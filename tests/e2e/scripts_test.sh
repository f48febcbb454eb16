# The commands for scripts, run as cron or a pipeline runs them: in a
# session of their own with no terminal, standard input closed, no TERM,
# the answer read from a pipe. Then the failure lines of the full-screen
# program: told on standard error once it has ended.
source "$(dirname "$0")/lib.sh"
if ! command -v setsid >/dev/null 2>&1; then
    echo "setsid is not installed: skipped"
    exit 77
fi

work=$E2E_DIR/scripts
mkdir "$work" && cp "$E2E_SAMPLE/TOLLOG.TIM" "$work/"

# Runs a command in $work with no terminal; sets status, out and err.
script() {
    (cd "$work" && env -u TERM setsid -w "$E2E_BINARY" "$@" <&- 2>"$E2E_DIR/err" | cat >"$E2E_DIR/out"
        exit "${PIPESTATUS[0]}")
    status=$?
    out=$(cat "$E2E_DIR/out")
    err=$(cat "$E2E_DIR/err")
}

script report 03
[ "$status" = 0 ] || e2e_fail "report 03: status $status ($err)"
[ "$out" = $'first\t3-02\nlast\t3-30\ntotal\t5\t13\t32' ] || e2e_fail "report 03 printed: $out"
[ -z "$err" ] || e2e_fail "report 03 wrote to standard error: $err"

script report --json 12
[ "$out" = '{"format":1,"month":"12","first":"12-05","last":"12-31","total":{"hours":1,"minutes":6,"seconds":5}}' ] ||
    e2e_fail "report --json 12 printed: $out"

script extract 03
[ "$status" = 0 ] && [ "$out" = $'file\tTOLLOG03.LOG\nrecords\t7' ] || e2e_fail "extract 03: $status $out $err"
[ -f "$work/TOLLOG03.LOG" ] || e2e_fail "extract 03 made no TOLLOG03.LOG"

script listing 03
[ "$status" = 0 ] || e2e_fail "listing 03: status $status ($err)"
[ "$(wc -l <<<"$out")" = 34 ] || e2e_fail "listing 03: $(wc -l <<<"$out") lines"
grep -qx $'Chicago\tILCHI\t0\t5' <<<"$out" || e2e_fail "listing 03 has no Chicago line: $out"
LC_ALL=C grep -q $'\x1b' "$E2E_DIR/out" && e2e_fail "terminal control bytes in the listing"

# -C DIR: what `cd DIR && tollog ...` gives, from anywhere; a missing DIR
# is one line and status 1.
(cd "$work" && "$E2E_BINARY" report 03 >"$E2E_DIR/in-place")
for option in "-C $work" "--directory=$work"; do
    (cd / && env -u TERM setsid -w "$E2E_BINARY" $option report 03 <&- >"$E2E_DIR/out" 2>"$E2E_DIR/err")
    status=$?
    [ "$status" = 0 ] && cmp -s "$E2E_DIR/in-place" "$E2E_DIR/out" && [ ! -s "$E2E_DIR/err" ] ||
        e2e_fail "$option report 03: status $status, $(cat "$E2E_DIR/out" "$E2E_DIR/err")"
done
(cd / && "$E2E_BINARY" -C "$work/nowhere" report 03 >"$E2E_DIR/out" 2>"$E2E_DIR/err")
status=$?
[ "$status" = 1 ] && [ ! -s "$E2E_DIR/out" ] &&
    [ "$(cat "$E2E_DIR/err")" = "tollog: $work/nowhere: No such file or directory" ] ||
    e2e_fail "-C to a missing directory: status $status, $(cat "$E2E_DIR/err")"

# Failures: nothing on standard output, one line on standard error, 1.
rm "$work/TOLLOG.TIM"
script report 03
[ "$status" = 1 ] && [ -z "$out" ] || e2e_fail "report without a call log: status $status, output $out"
[ "$err" = "tollog: the monthly total report: TOLLOG.TIM: No such file or directory" ] ||
    e2e_fail "report without a call log said: $err"
printf '3/02/87 Dial\r\nCONNECT\r\n' >"$work/TOLLOG.TIM"
script extract 03
[ "$status" = 1 ] && [ -z "$out" ] || e2e_fail "extract of a cut-off record: status $status, output $out"
[ "$err" = "tollog: the monthly log extraction: TOLLOG.TIM: the last record has no disconnect line" ] ||
    e2e_fail "extract of a cut-off record said: $err"
[ "$(od -An -c "$work/TOLLOG03.LOG")" = "$(printf '3/02/87 Dial\r\n' | od -An -c)" ] ||
    e2e_fail "the cut-off record's date line is not the monthly log"
# A month other than 1 to 12 and 01 to 12: a usage error, one line, and
# no file made (a month of control bytes named none either).
for month in 13 foo '' 1,2 00 $'\x01\x02' é; do
    script extract "$month"
    [ "$status" = 2 ] && [ -z "$out" ] && [ "$(wc -l <<<"$err")" = 1 ] ||
        e2e_fail "extract '$month': status $status, $out, $err"
    grep -q '1 to 12 and 01 to 12' <<<"$err" || e2e_fail "extract '$month' said: $err"
done
[ "$(ls "$work")" = $'TOLLOG.TIM\nTOLLOG03.LOG' ] || e2e_fail "files made for wrong months: $(ls "$work")"

# A standard output that cannot take the answer is no success.
cp "$E2E_SAMPLE/TOLLOG.TIM" "$work/"
(cd "$work" && "$E2E_BINARY" report 03 >&- 2>"$E2E_DIR/err")
status=$?
[ "$status" = 1 ] || e2e_fail "report with standard output closed: status $status"
[ "$(cat "$E2E_DIR/err")" = "tollog: the monthly total report: standard output: Bad file descriptor" ] ||
    e2e_fail "report with standard output closed said: $(cat "$E2E_DIR/err")"
if [ -w /dev/full ]; then
    (cd "$work" && "$E2E_BINARY" listing 03 >/dev/full 2>"$E2E_DIR/err")
    status=$?
    [ "$status" = 1 ] || e2e_fail "listing to a full disk: status $status"
    [ "$(cat "$E2E_DIR/err")" = "tollog: the per-node time listing: standard output: No space left on device" ] ||
        e2e_fail "listing to a full disk said: $(cat "$E2E_DIR/err")"
fi

# The full-screen program: each failure's notice, and at the end, after
# the terminal is given back, one line per failure on standard error.
mkdir "$E2E_DIR/empty"
# Without job control: the shell finds its terminal on standard error.
E2E_BEFORE="set +m; exec 2>\"$E2E_DIR/menu-err\""
e2e_start 25 80 "$E2E_DIR/empty"
e2e_wait_for "Show total time this month" || e2e_finish
e2e_keys F1
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_keys 03 Enter
e2e_wait_for "An error as occured" || e2e_finish
e2e_keys x
e2e_wait_for "Show total time this month" || e2e_finish
e2e_keys F3
e2e_wait_for "What month do you want to use" || e2e_finish
e2e_keys 3 Enter
e2e_wait_for "An error as occured" || e2e_finish
e2e_keys x
e2e_wait_for "Show total time this month" || e2e_finish
[ -s "$E2E_DIR/menu-err" ] && e2e_fail "standard error written while the program runs: $(cat "$E2E_DIR/menu-err")"
e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "F4 after two failures: status $(e2e_status)"
expected="tollog: the monthly total report: TOLLOG.TIM: No such file or directory
tollog: the per-node time listing: TOLLOG3.LOG: No such file or directory"
[ "$(cat "$E2E_DIR/menu-err")" = "$expected" ] || e2e_fail "the failure lines: $(od -c "$E2E_DIR/menu-err" | head)"
e2e_expect_terminal_restored

# Ended by a signal: the same.
e2e_stop
e2e_start 25 80 "$E2E_DIR/empty"
e2e_wait_for "Show total time this month" || e2e_finish
e2e_keys F2
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_keys 05 Enter
e2e_wait_for "An error as occured" || e2e_finish
kill -TERM "$(e2e_program_pid)"
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 143 ] || e2e_fail "SIGTERM at the notice: status $(e2e_status)"
[ "$(cat "$E2E_DIR/menu-err")" = "tollog: the monthly log extraction: TOLLOG.TIM: No such file or directory" ] ||
    e2e_fail "the failure line after SIGTERM: $(od -c "$E2E_DIR/menu-err" | head)"

# -C DIR before the full-screen program: its items read DIR's files.
e2e_stop
E2E_BEFORE="cd /"
E2E_ARGUMENTS="-C $work"
e2e_start 25 80
e2e_wait_for "Show total time this month" || e2e_finish
e2e_keys F1
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_keys 03 Enter
e2e_wait_for "Hours: 5 Min: 13 Sec: 32" || e2e_finish
e2e_finish
