# Helpers for end-to-end tests that drive the real program in tmux.
# Usage of a test script: bash script <path-to-tollog> <source-dir>; it
# sources this file, and each test runs on its own tmux server socket and
# session, killed at exit.
#
# The program:
#   e2e_start <rows> <columns> [directory]   start it in a new pane, in a copy
#                                            of directory (or an empty one);
#                                            E2E_SAMPLE holds the sample call
#                                            log alone
#   e2e_stop                                 end that session, to start another
#   e2e_wait_exit [seconds]                  wait for the program to end
#   e2e_wait_stopped                         wait until a SIGTSTP has stopped it
#   e2e_continue                             continue it after e2e_wait_stopped
#   e2e_status                               its exit status
#   e2e_program_pid                          its process id
#   e2e_expect_gone <pid> <what>             fail unless that process ends soon
# E2E_BEFORE is a shell command the pane runs before the program, and
# E2E_ARGUMENTS the words given to the program. E2E_ENV
# holds the program's TERM, COLORTERM and locale (default: an xterm with
# 256 colours in a UTF-8 locale).
#
# Keys and the window:
#   e2e_keys <tmux key names...>             press keys (tmux send-keys names)
#   e2e_bytes <hex bytes...>                 send raw bytes (send-keys -H)
#   e2e_resize <rows> <columns>              resize the window
#
# What the pane shows:
#   e2e_screen                               the pane as text, one line a row
#   e2e_screen_colours                       the same with its SGR sequences
#   e2e_wait_for <text> [seconds]            wait until the pane shows text
#   e2e_settle                               wait until the pane stops changing
#   e2e_cell_text <row> <column> <length> [screen]
#                                            text at a position (from 1), on
#                                            the pane or on a captured screen
#   e2e_expect_at <row> <column> <text>      fail unless text stands there
#   e2e_wait_at <row> <column> <text> [seconds]
#                                            wait until text stands there; the
#                                            capture that showed it is left in
#                                            E2E_CAPTURE
# Blinking text (the key-wait prompt, the error notice's frame) is hidden
# for about a quarter of a second in every half second while a key is
# awaited: look for it with e2e_wait_for or e2e_wait_at, which wait for its
# shown phase; every blinking cell of a capture is in the same phase.
#   e2e_cursor_visible                       1 when the pane shows its cursor
#   e2e_keypad_modes                         cursor and keypad application modes, "11" or "00"
#
# The terminal's modes:
#   e2e_stty                                 `stty -a` of the pane after exit
#                                            (or while stopped)
#   e2e_pane_modes                           `stty -a` of the pane right now
#   e2e_expect_terminal_restored [now]       fail unless echo, canonical input
#                                            and the cursor are back, the keypad
#                                            out of transmit mode
#
# Verdict: e2e_fail <message> counts a failure and goes on; e2e_finish ends
# the test, with the pane shown when anything failed.

E2E_BINARY=${1:?path to tollog}
E2E_SOURCE=${2:?source directory}
E2E_BINARY=$(cd "$(dirname "$E2E_BINARY")" && pwd)/$(basename "$E2E_BINARY")

if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: skipped"
    exit 77
fi

E2E_NAME="tollog-e2e-$$-$RANDOM"
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/$E2E_NAME.XXXXXX")
E2E_FAILURES=0
# The README's run command starts the program in examples/, so monthly logs
# made there may stand beside the sample: the tests take the call log alone.
E2E_SAMPLE=$E2E_DIR/sample
mkdir "$E2E_SAMPLE" && cp "$E2E_SOURCE/examples/TOLLOG.TIM" "$E2E_SAMPLE/"

e2e_tmux() { tmux -L "$E2E_NAME" -f /dev/null "$@"; }

# Kills the session and waits until its server has gone: a new session
# started while the old server is still shutting down would die with it.
e2e_kill_session() {
    e2e_tmux kill-session -t "$E2E_NAME" 2>/dev/null
    local i
    for ((i = 0; i < 100; i++)); do
        e2e_tmux has-session 2>/dev/null || return 0
        sleep 0.02
    done
}

# Ends the session of the last e2e_start, so that a test can start another.
e2e_stop() {
    e2e_kill_session
    rm -rf "$E2E_DIR/run" "$E2E_DIR/status" "$E2E_DIR/stty" "$E2E_DIR/ended"
}

e2e_cleanup() {
    e2e_stop
    rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAIL: $*"
    E2E_FAILURES=$((E2E_FAILURES + 1))
}

# Starts the program at exactly rows x columns, in a copy of directory (or
# an empty one). The pane's shell script records the exit status and the
# terminal modes after the program, then keeps the pane open.
e2e_start() {
    local rows=$1 columns=$2 from=${3:-}
    mkdir -p "$E2E_DIR/run"
    if [ -n "$from" ]; then cp -R "$from"/. "$E2E_DIR/run/"; fi
    # Job control as in an interactive shell: a stopped program lets the
    # script note the modes; removing the "stopped" file continues it.
    cat >"$E2E_DIR/pane.sh" <<SCRIPT
set -m
cd "$E2E_DIR/run"
${E2E_BEFORE:-}
"$E2E_BINARY" ${E2E_ARGUMENTS:-}
status=\$?
while [ \$status -eq 148 ]; do
    stty -a >"$E2E_DIR/stty"
    touch "$E2E_DIR/stopped"
    while [ -f "$E2E_DIR/stopped" ]; do sleep 0.05; done
    fg >/dev/null
    status=\$?
done
echo \$status >"$E2E_DIR/status"
stty -a >"$E2E_DIR/stty"
echo done >"$E2E_DIR/ended"
exec sleep 600
SCRIPT
    e2e_tmux new-session -d -s "$E2E_NAME" -x "$columns" -y "$rows" \
        "env -u COLORTERM -u LC_ALL -u LC_CTYPE ${E2E_ENV:-TERM=xterm-256color LANG=C.UTF-8} bash $E2E_DIR/pane.sh"
    e2e_tmux set-option -t "$E2E_NAME" status off >/dev/null
    e2e_tmux set-option -t "$E2E_NAME" window-size manual >/dev/null 2>&1
    e2e_tmux resize-window -t "$E2E_NAME" -x "$columns" -y "$rows" >/dev/null 2>&1
    local size
    size=$(e2e_tmux display-message -p -t "$E2E_NAME" '#{pane_width}x#{pane_height}')
    [ "$size" = "${columns}x$rows" ] || e2e_fail "the pane is $size, not ${columns}x$rows"
}

e2e_keys() { e2e_tmux send-keys -t "$E2E_NAME" "$@"; }
e2e_bytes() { e2e_tmux send-keys -t "$E2E_NAME" -H "$@"; }

e2e_screen() { e2e_tmux capture-pane -p -t "$E2E_NAME"; }
e2e_screen_colours() { e2e_tmux capture-pane -e -p -t "$E2E_NAME"; }

# Waits until the pane shows the text; fails the test after the time.
e2e_wait_for() {
    local text=$1 seconds=${2:-10} i
    for ((i = 0; i < seconds * 20; i++)); do
        if e2e_screen | grep -qF -- "$text"; then return 0; fi
        sleep 0.05
    done
    e2e_fail "the pane never showed \"$text\""
    e2e_screen
    return 1
}

e2e_wait_exit() {
    local seconds=${1:-10} i
    for ((i = 0; i < seconds * 20; i++)); do
        if [ -f "$E2E_DIR/ended" ]; then return 0; fi
        sleep 0.05
    done
    e2e_fail "the program did not end"
    return 1
}

# After a SIGTSTP: waits until the shell has the stopped program; then
# e2e_stty holds the modes while stopped, and e2e_continue continues it.
e2e_wait_stopped() {
    local i
    for ((i = 0; i < 200; i++)); do
        if [ -f "$E2E_DIR/stopped" ]; then return 0; fi
        sleep 0.05
    done
    e2e_fail "the program did not stop"
    return 1
}
e2e_continue() { rm -f "$E2E_DIR/stopped"; }

e2e_status() { cat "$E2E_DIR/status" 2>/dev/null; }
e2e_stty() { cat "$E2E_DIR/stty" 2>/dev/null; }

# The pane's own process id of the program (the child of the pane shell).
e2e_program_pid() {
    local shell
    shell=$(e2e_tmux display-message -p -t "$E2E_NAME" '#{pane_pid}')
    pgrep -P "$shell" -x "$(basename "$E2E_BINARY" | cut -c1-15)" | head -1
}

# Waits up to 5 seconds for the process to end; fails the test (and kills
# it) when it still runs.
e2e_expect_gone() {
    local pid=$1 what=$2 i
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    e2e_fail "$what"
    kill -s KILL "$pid"
}

# Characters (not bytes: the frames are multi-byte in UTF-8) of a row of
# the pane, or of the screen given.
e2e_cell_text() {
    local row=$1 column=$2 length=$3 line
    if [ $# -ge 4 ]; then line=$(sed -n "${row}p" <<<"$4"); else line=$(e2e_screen | sed -n "${row}p"); fi
    LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:$2:$3}"' _ "$line" "$((column - 1))" "$length"
}

e2e_expect_at() {
    local row=$1 column=$2 text=$3 seen
    seen=$(e2e_cell_text "$row" "$column" "$(LC_ALL=C.UTF-8 bash -c 'echo ${#1}' _ "$text")")
    if [ "$seen" != "$text" ]; then
        e2e_fail "row $row column $column: expected \"$text\", saw \"$seen\""
    fi
}

e2e_wait_at() {
    local row=$1 column=$2 text=$3 seconds=${4:-10} length i
    length=$(LC_ALL=C.UTF-8 bash -c 'echo ${#1}' _ "$text")
    for ((i = 0; i < seconds * 20; i++)); do
        E2E_CAPTURE=$(e2e_screen)
        [ "$(e2e_cell_text "$row" "$column" "$length" "$E2E_CAPTURE")" = "$text" ] && return 0
        sleep 0.05
    done
    e2e_fail "row $row column $column never showed \"$text\""
    return 1
}

e2e_pane_modes() { stty -a -F "$(e2e_tmux display-message -p -t "$E2E_NAME" '#{pane_tty}')"; }
e2e_cursor_visible() { e2e_tmux display-message -p -t "$E2E_NAME" '#{cursor_flag}'; }
e2e_keypad_modes() { e2e_tmux display-message -p -t "$E2E_NAME" '#{keypad_cursor_flag}#{keypad_flag}'; }
e2e_resize() { e2e_tmux resize-window -t "$E2E_NAME" -x "$2" -y "$1"; }

# Waits until the screen stops changing (a paint has landed).
e2e_settle() {
    local before after i
    before=$(e2e_screen)
    for ((i = 0; i < 40; i++)); do
        sleep 0.05
        after=$(e2e_screen)
        [ "$after" = "$before" ] && return 0
        before=$after
    done
}

# Terminal modes given back: echo and canonical input on, the cursor
# visible, the keypad out of transmit mode. Reads the modes the pane script
# saved after the program, or the pane's modes right now with "now".
e2e_expect_terminal_restored() {
    local modes
    if [ "${1:-}" = now ]; then modes=$(e2e_pane_modes); else modes=$(e2e_stty); fi
    if ! grep -qE '(^|[ ])echo([ ]|$)' <<<"$modes"; then e2e_fail "echo is off after the program"; fi
    if ! grep -qE '(^|[ ])icanon([ ]|$)' <<<"$modes"; then e2e_fail "icanon is off after the program"; fi
    if [ "$(e2e_cursor_visible)" != 1 ]; then
        e2e_fail "the cursor is hidden after the program"
    fi
    if [ "$(e2e_keypad_modes)" != 00 ]; then
        e2e_fail "the keypad is still in transmit mode after the program"
    fi
}

e2e_finish() {
    if [ "$E2E_FAILURES" -ne 0 ]; then
        echo "--- the pane ---"
        e2e_screen 2>/dev/null
        exit 1
    fi
    echo "passed"
    exit 0
}
