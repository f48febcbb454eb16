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

# The window closes under the program: it ends, and does not spin on.
e2e_start 25 80
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
pid=$(e2e_program_pid)
e2e_tmux kill-session -t "$E2E_NAME"
for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
    e2e_fail "the program still runs after its window closed"
    kill -s KILL "$pid"
fi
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
e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "F4 after a stop: exit status $(e2e_status)"
e2e_expect_terminal_restored
e2e_finish
