# The key-wait prompt blinks by itself, whatever the terminal does with
# blinking text: its letters and then only its red background, in turn,
# without the blink attribute ever reaching the terminal. A signal or a
# stop in the hidden phase leaves the letters on the screen.
source "$(dirname "$0")/lib.sh"

esc=$'\e'
prompt="Press Any Key to Continue"
blanks=$(printf '%25s' '')
# The prompt's background, red, in the 256 colours of the default TERM.
red="${esc}[48;5;124m"

# Item 1 on the sample call log: the report's prompt on row 21.
report_prompt() {
    e2e_start 25 80 "$E2E_SAMPLE"
    e2e_wait_for "Show total time this month" || e2e_finish
    e2e_keys F1
    e2e_wait_for "What month (01..12)....?" || e2e_finish
    e2e_keys 3 Enter
    e2e_wait_at 21 27 "$prompt" || e2e_finish
}

# Waits until row 21 of the coloured capture holds the text.
wait_coloured() {
    local text=$1 what=$2 i
    for ((i = 0; i < 200; i++)); do
        coloured=$(e2e_screen_colours)
        grep -qF -- "$text" <<<"$(sed -n 21p <<<"$coloured")" && return 0
        sleep 0.05
    done
    e2e_fail "row 21 never showed $what: $(sed -n 21p <<<"$coloured" | cat -v)"
    return 1
}

report_prompt
steady_left=$(e2e_cell_text 21 1 26 "$E2E_CAPTURE")
steady_right=$(e2e_cell_text 21 52 29 "$E2E_CAPTURE")
for phase in hidden shown hidden shown; do
    if [ "$phase" = shown ]; then
        wait_coloured "$red$prompt" "the prompt on red" || e2e_finish
    else
        wait_coloured "$red$blanks" "blanks on red in the prompt's place" || e2e_finish
    fi
    # tmux shows a blink attribute as SGR 5 of its own.
    grep -qF "${esc}[5m" <<<"$coloured" && e2e_fail "the blink attribute reached the terminal"
    # The rest of the row stands still: the frames on both sides.
    screen=$(e2e_screen)
    [ "$(e2e_cell_text 21 1 26 "$screen")$(e2e_cell_text 21 52 29 "$screen")" = "$steady_left$steady_right" ] ||
        e2e_fail "the $phase phase changed more than the prompt: $(sed -n 21p <<<"$screen")"
done
e2e_keys x
e2e_wait_for "Show total time this month" || e2e_finish
e2e_keys F4
e2e_wait_exit || e2e_finish
e2e_stop

# SIGTERM in the hidden phase: the picture stays with the prompt's letters
# (a row up, after the line end that gives the prompt back).
report_prompt
e2e_wait_at 21 27 "$blanks" || e2e_finish
kill -s TERM "$(e2e_program_pid)"
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 143 ] || e2e_fail "SIGTERM at the prompt: exit status $(e2e_status), expected 143"
[ "$(e2e_cell_text 20 27 25)" = "$prompt" ] || e2e_fail "SIGTERM in the hidden phase left no prompt: $(e2e_cell_text 20 27 25)"
e2e_expect_terminal_restored
e2e_stop

# A stop in the hidden phase: the letters while stopped; after the continue
# the prompt blinks again and takes its key.
report_prompt
e2e_wait_at 21 27 "$blanks" || e2e_finish
kill -s TSTP "$(e2e_program_pid)"
e2e_wait_stopped || e2e_finish
[ "$(e2e_cell_text 20 27 25)" = "$prompt" ] || e2e_fail "a stop in the hidden phase left no prompt: $(e2e_cell_text 20 27 25)"
e2e_continue
e2e_wait_at 21 27 "$prompt" || e2e_finish
e2e_wait_at 21 27 "$blanks" || e2e_finish
e2e_keys x
e2e_wait_for "Show total time this month" || e2e_finish
e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "F4 after a stop at the prompt: exit status $(e2e_status)"
e2e_finish
