# Ctrl+C during a month entry stops the program: "*Break*", the question
# whether to return, one key, exit status 0, the terminal given back. At
# the menu and at the key-wait prompt Ctrl+C is an ordinary key.
source "$(dirname "$0")/lib.sh"

e2e_start 25 80 "$E2E_SAMPLE"
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
# An ordinary key at the menu: only a redraw.
e2e_keys C-c
e2e_keys F1
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_keys 0 3
e2e_wait_for "? 03" || e2e_finish
e2e_keys C-c
e2e_wait_for "Hit any key to return to system" || e2e_finish
e2e_screen | grep -qF "? 03*Break*" || e2e_fail "*Break* does not follow the entry"
# The program waits for one key after its short pause, and that key ends it.
sleep 1
[ -f "$E2E_DIR/ended" ] && e2e_fail "the program ended before a key"
e2e_keys x
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(e2e_status), expected 0"
e2e_expect_terminal_restored
# Nothing was written in the folder.
[ "$(ls "$E2E_DIR/run")" = "TOLLOG.TIM" ] || e2e_fail "files appeared: $(ls "$E2E_DIR/run")"
e2e_finish
