# Ctrl+Z, the terminal's suspend character, under an interactive shell with
# job control: at the menu and in a month entry it stops the program
# ("Stopped"), the terminal given back; `fg` paints the screen anew and the
# keys after it act as ever. Where the modes have no suspend character, or
# nobody could continue a stop (the program is the first of its session),
# Ctrl+Z is an ordinary key.
source "$(dirname "$0")/lib.sh"

# An interactive bash in the pane (without line editing, so that the modes
# it reads lines in are those the program found), in a copy of the sample;
# `before` is put in front of the program's name.
start_shell() {
    local before=${1:-}
    mkdir -p "$E2E_DIR/run" && cp "$E2E_SAMPLE"/. -R "$E2E_DIR/run/"
    e2e_tmux new-session -d -s "$E2E_NAME" -x 80 -y 25 \
        "env -u COLORTERM -u LC_ALL -u LC_CTYPE TERM=xterm-256color LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile --noediting -i"
    e2e_tmux set-option -t "$E2E_NAME" status off >/dev/null
    e2e_keys "cd '$E2E_DIR/run'; $before '$E2E_BINARY'" Enter
    e2e_wait_for "Wirestride Time Recorder" || e2e_finish
}

# The program has ended once the shell's own process group holds the
# terminal again. Keys typed before that are the program's to read, and
# it reads them with the key that ends it: the shell would never see them.
wait_for_the_shell() {
    local shell i
    shell=$(e2e_tmux display-message -p -t "$E2E_NAME" '#{pane_pid}')
    for ((i = 0; i < 1200; i++)); do
        [ "$(ps -o tpgid= -p "$shell" | tr -d ' ')" = "$shell" ] && return 0
        sleep 0.05
    done
    e2e_fail "the shell never had the terminal back"
    return 1
}

# The program ended with status 0 (after a stop, the status of the fg).
expect_ended() {
    wait_for_the_shell || e2e_finish
    e2e_keys 'echo "status $?"' Enter
    e2e_wait_for "status 0" || e2e_finish
}

expect_stopped() {
    e2e_wait_for "Stopped" || e2e_finish
    e2e_expect_terminal_restored now
}

# Back with fg: the whole screen painted again, the shell's lines gone.
continue_with_fg() {
    e2e_keys "fg" Enter
    e2e_wait_at "$1" "$2" "$3" || e2e_finish
    e2e_settle
    e2e_screen | grep -qE 'Stopped|\$ fg' && e2e_fail "the screen was not painted anew after fg"
}

start_shell
e2e_keys C-z
expect_stopped
continue_with_fg 6 31 "Wirestride Time Recorder"
e2e_expect_at 10 22 "F 1 - Show total time this month"
# The keys act as ever: Down moves the bar, Enter takes item 2.
e2e_keys Down Enter
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_keys 3 Enter
e2e_wait_for "Press Any Key to Continue" || e2e_finish
[ -f "$E2E_DIR/run/TOLLOG3.LOG" ] || e2e_fail "item 2 made no monthly log"
e2e_keys x
e2e_wait_for "Show total time this month" || e2e_finish
# In a month entry: the entry's screen comes back, with what was typed,
# and Ctrl+Z has not reached the entry.
e2e_keys F1
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_keys 0
e2e_wait_for "? 0" || e2e_finish
e2e_keys C-z
expect_stopped
continue_with_fg 11 27 "What month (01..12)....? 0"
e2e_keys 3 Enter
e2e_wait_for "Press Any Key to Continue" || e2e_finish
e2e_expect_at 11 27 "What month (01..12)....? 03 "
e2e_expect_at 17 27 "Total time...Hours: 5 Min: 13 Sec: 32 "
e2e_keys x
e2e_wait_for "Show total time this month" || e2e_finish
e2e_keys F4
expect_ended
e2e_stop

# Started by a script, which is in the program's process group: the whole
# job stops, and the script goes on after the program.
start_shell "bash -c '\"\$0\"; echo the script goes on'"
e2e_keys C-z
expect_stopped
continue_with_fg 6 31 "Wirestride Time Recorder"
e2e_keys F4
e2e_wait_for "the script goes on" || e2e_finish
expect_ended
e2e_stop

# stty susp undef: no suspend character, Ctrl+Z is a key like any other.
start_shell "stty susp undef;"
e2e_keys C-z F1
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_screen | grep -q "Stopped" && e2e_fail "stopped without a suspend character"
e2e_keys Enter
e2e_wait_for "Press Any Key to Continue" || e2e_finish
e2e_keys x
e2e_wait_for "Show total time this month" || e2e_finish
e2e_keys F4
expect_ended
e2e_stop

# The program as the first of its session, as a terminal emulator starts
# it (here without the terminal as its controlling one, which changes
# nothing for the question): nobody could continue a stop, so Ctrl+Z does
# not stop it.
mkdir -p "$E2E_DIR/run" && cp "$E2E_SAMPLE"/. -R "$E2E_DIR/run/"
e2e_tmux new-session -d -s "$E2E_NAME" -x 80 -y 25 -c "$E2E_DIR/run" \
    "env TERM=xterm-256color LANG=C.UTF-8 setsid -w '$E2E_BINARY'; echo \"status \$?\"; sleep 600"
e2e_tmux set-option -t "$E2E_NAME" status off >/dev/null
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
e2e_keys C-z F1
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_keys Enter
e2e_wait_for "Press Any Key to Continue" || e2e_finish
e2e_keys x F4
e2e_wait_for "status 0" || e2e_finish

e2e_finish
