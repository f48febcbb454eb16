# A terminal that cannot place its cursor gets one line on standard error
# and exit status 1, and no byte of the screen; an unset TERM still gets
# the picture in the ANSI form.
source "$(dirname "$0")/lib.sh"

message="tollog: this terminal (TERM=dumb) cannot place its cursor to show the screen"

E2E_ENV="TERM=dumb LANG=C.UTF-8"
e2e_start 25 80
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 1 ] || e2e_fail "TERM=dumb: exit status $(e2e_status), expected 1"
[ "$(e2e_screen | grep -v '^$')" = "$message" ] ||
    e2e_fail "TERM=dumb: the pane shows $(printf '\n%s' "$(e2e_screen)")"
e2e_expect_terminal_restored
[ "$E2E_FAILURES" -eq 0 ] || e2e_finish
e2e_stop

E2E_ENV="-u TERM LANG=C.UTF-8"
e2e_start 25 80
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "no TERM: exit status $(e2e_status)"
e2e_finish
