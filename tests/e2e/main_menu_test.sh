# The main menu in a real terminal at 80x25, and F4 leaving the terminal in
# good order.
source "$(dirname "$0")/lib.sh"

e2e_start 25 80
e2e_wait_for "Wirestride Time Recorder" || e2e_finish

e2e_expect_at 6 31 "Wirestride Time Recorder"
e2e_expect_at 10 22 "F 1"
e2e_expect_at 12 22 "F 2"
e2e_expect_at 14 22 "F 3"
e2e_expect_at 16 22 "F 4"
e2e_expect_at 10 25 " - Show total time this month........"
e2e_expect_at 12 25 " - Make a new monthly time log file.."
e2e_expect_at 14 25 " - Make a complete log listing......."
e2e_expect_at 16 25 " - QUIT THIS PROGRAM................."
e2e_expect_at 20 20 "Select with Highlighted bar and press enter (CR)"
e2e_expect_at 21 30 "or press correct F-key"

e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(e2e_status), expected 0"
e2e_expect_terminal_restored
# The menu stays on the screen after the program, one row up: the line end
# that brings the prompt below the picture scrolls a 25-row window.
e2e_expect_at 5 31 "Wirestride Time Recorder"
e2e_finish
