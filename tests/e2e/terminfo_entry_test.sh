# What the terminal's terminfo entry decides, in the real program: a
# terminal that cannot place its cursor gets one line on standard error and
# exit status 1, and no byte of the screen (an unset TERM still gets the
# picture in the ANSI form); the keys of the entry are understood; the
# keypad is in transmit mode while the program runs where the entry has
# smkx.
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
[ "$(e2e_keypad_modes)" = 00 ] || e2e_fail "no TERM: the keypad was switched"
e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "no TERM: exit status $(e2e_status)"
e2e_stop

# The FreeBSD console's F1 (CSI M) and Ins (CSI L) are known only from its
# entry: F1 opens the report's month entry, and "3", Home, Ins, "0" there
# make the month 03 of the report's dates.
E2E_ENV="TERM=cons25 LANG=C.UTF-8"
e2e_start 25 80 "$E2E_SAMPLE"
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
e2e_bytes 1b 5b 4d
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_bytes 33 1b 5b 48 1b 5b 4c 30 0d
e2e_wait_for "Press Any Key to Continue" || e2e_finish
e2e_screen | grep -q "? 03" || e2e_fail "cons25: the entry is not 03 $(printf '\n%s' "$(e2e_screen)")"
e2e_keys Enter
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
e2e_bytes 1b 5b 50
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "cons25 F4 (CSI P): exit status $(e2e_status)"
e2e_stop

# Keypad transmit mode where the entry has smkx, not where it has none.
for scenario in "st-256color 11" "linux 00"; do
    read -r term modes <<<"$scenario"
    E2E_ENV="TERM=$term LANG=C.UTF-8"
    e2e_start 25 80
    e2e_wait_for "Wirestride Time Recorder" || e2e_finish
    [ "$(e2e_keypad_modes)" = "$modes" ] || e2e_fail "TERM=$term: keypad modes $(e2e_keypad_modes), expected $modes"
    e2e_keys F4
    e2e_wait_exit || e2e_finish
    e2e_expect_terminal_restored
    e2e_stop
done
e2e_finish
