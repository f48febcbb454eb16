# Signals from outside at the main menu: the terminal is given back and the
# program ends with 128 + the signal's number (or dies by a crash signal);
# a stop gives the terminal back and a continue takes it over and repaints.
source "$(dirname "$0")/lib.sh"

# signal, exit status the shell sees
scenarios=(
    "TERM 143"
    "HUP 129"
    "INT 130"
    "QUIT 131"
    "SEGV 139"
    "ABRT 134"
)

for scenario in "${scenarios[@]}"; do
    read -r signal expected <<<"$scenario"
    e2e_start 25 80
    e2e_wait_for "Wirestride Time Recorder" || e2e_finish
    [ "$(e2e_keypad_modes)" = 11 ] || e2e_fail "the keypad is not in transmit mode while the program runs"
    kill -s "$signal" "$(e2e_program_pid)"
    e2e_wait_exit || e2e_finish
    [ "$(e2e_status)" = "$expected" ] || e2e_fail "SIG$signal: exit status $(e2e_status), expected $expected"
    e2e_expect_terminal_restored
    # The picture stays (scrolled up by the line end, and by the shell's
    # note on a crash).
    e2e_screen | grep -q "Wirestride Time Recorder" || e2e_fail "the picture has gone"
    [ "$E2E_FAILURES" -eq 0 ] || { echo "in the SIG$signal scenario"; e2e_finish; }
    e2e_stop
done

# The same during a month entry, with the visible cursor in its shape.
for scenario in "TERM 143" "HUP 129"; do
    read -r signal expected <<<"$scenario"
    e2e_start 25 80 "$E2E_SAMPLE"
    e2e_wait_for "Wirestride Time Recorder" || e2e_finish
    e2e_keys F1
    e2e_wait_for "What month (01..12)....?" || e2e_finish
    e2e_keys 0
    e2e_wait_for "? 0" || e2e_finish
    kill -s "$signal" "$(e2e_program_pid)"
    e2e_wait_exit || e2e_finish
    [ "$(e2e_status)" = "$expected" ] || e2e_fail "SIG$signal at a month entry: exit status $(e2e_status), expected $expected"
    e2e_expect_terminal_restored
    [ "$E2E_FAILURES" -eq 0 ] || { echo "in the SIG$signal scenario at a month entry"; e2e_finish; }
    e2e_stop
done

# SIGTERM while a large call log is extracted: the monthly log is the
# earlier one or the whole new one, never a part; no temporary file is
# left, and the call log is unchanged.
mkdir -p "$E2E_DIR/large"
awk 'BEGIN { for (i = 0; i < 1000000; i++) {
        printf "3/%02d/87 21:14 Dial CAPAL\r\nCONNECT 1200\r\nD CAPAL 00:00:%02d:%02d Disconnect\r\n", i % 28 + 1, i % 60, i % 59
    } }' >"$E2E_DIR/large/TOLLOG.TIM"
printf 'earlier\r\n' >"$E2E_DIR/large/TOLLOG3.LOG"
cp "$E2E_DIR/large/TOLLOG.TIM" "$E2E_DIR/call-log.copy"
(cd "$E2E_DIR/large" && mkdir -p ../whole && cd ../whole &&
    awk -v month=3 -f "$E2E_SOURCE/bench/awk/month.awk" -f "$E2E_SOURCE/bench/awk/extract.awk" ../large/TOLLOG.TIM)
e2e_start 25 80 "$E2E_DIR/large"
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
e2e_keys F2
e2e_wait_for "What month (01..12)....?" || e2e_finish
pid=$(e2e_program_pid)
e2e_keys 3 Enter
for ((i = 0; i < 2000; i++)); do
    compgen -G "$E2E_DIR/run/.tollog-*" >/dev/null && break
    sleep 0.001
done
kill -s TERM "$pid"
e2e_wait_exit 30 || e2e_finish
[ "$(e2e_status)" = 143 ] || e2e_fail "SIGTERM during an extraction: exit status $(e2e_status), expected 143"
e2e_expect_terminal_restored
log="$E2E_DIR/run/TOLLOG3.LOG"
if [ "$(cat "$log")" = $'earlier\r' ]; then
    echo "the signal came during the extraction: the earlier monthly log stayed"
elif cmp -s "$log" "$E2E_DIR/whole/TOLLOG3.LOG"; then
    echo "the extraction was done before the signal: the new monthly log is whole"
else
    e2e_fail "the monthly log is neither the earlier one nor the whole new one"
fi
if compgen -G "$E2E_DIR/run/.tollog-*" >/dev/null; then e2e_fail "a temporary file was left"; fi
cmp -s "$E2E_DIR/run/TOLLOG.TIM" "$E2E_DIR/call-log.copy" || e2e_fail "the call log has changed"
e2e_stop

# The window closes under the program: it ends, and does not spin on.
e2e_start 25 80
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
pid=$(e2e_program_pid)
e2e_tmux kill-session -t "$E2E_NAME"
e2e_expect_gone "$pid" "the program still runs after its window closed"
e2e_stop

# The same with SIGHUP ignored (nohup): the closed terminal shows as an
# error on reading, and the program ends as a hangup would end it.
E2E_BEFORE="trap '' HUP"
e2e_start 25 80
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
e2e_tmux kill-session -t "$E2E_NAME"
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 129 ] || e2e_fail "a closed terminal under nohup: exit status $(e2e_status), expected 129"
e2e_stop
E2E_BEFORE=

# Stop and continue, as a shell's job control does it.
e2e_start 25 80
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
kill -s TSTP "$(e2e_program_pid)"
e2e_wait_stopped || e2e_finish
e2e_expect_terminal_restored
e2e_continue
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
e2e_settle
e2e_expect_at 6 31 "Wirestride Time Recorder"
e2e_pane_modes | grep -qE '(^|[ ])-echo([ ]|$)' || e2e_fail "echo is on again after SIGCONT"
[ "$(e2e_cursor_visible)" = 0 ] || e2e_fail "the cursor shows after SIGCONT"
[ "$(e2e_keypad_modes)" = 11 ] || e2e_fail "the keypad is not in transmit mode again after SIGCONT"
e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "F4 after a stop: exit status $(e2e_status)"
e2e_expect_terminal_restored
e2e_stop

# The same while an extraction waits on a call log that is a FIFO whose
# writer sends nothing: the stop is taken there, the continue paints the
# extraction's screen again in the program's modes, and SIGTERM ends it.
mkdir -p "$E2E_DIR/fifo"
mkfifo "$E2E_DIR/fifo/TOLLOG.TIM"
e2e_start 25 80 "$E2E_DIR/fifo"
(exec 3<>"$E2E_DIR/run/TOLLOG.TIM"; exec sleep 120) &
writer=$!
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
pid=$(e2e_program_pid)
e2e_keys F2
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_keys 0 3 Enter
e2e_wait_for "Name TOLLOG03.LOG on present drive" || e2e_finish
kill -s TSTP "$pid"
e2e_wait_stopped || e2e_finish
e2e_expect_terminal_restored
e2e_continue
e2e_wait_for "Name TOLLOG03.LOG on present drive" || e2e_finish
e2e_settle
e2e_pane_modes | grep -qE '(^|[ ])-icanon([ ]|$)' || e2e_fail "canonical input is on again after SIGCONT in a read"
kill -s TERM "$pid"
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 143 ] || e2e_fail "SIGTERM in a read: exit status $(e2e_status), expected 143"
e2e_expect_terminal_restored
kill "$writer"
e2e_finish
