# Menu items 1 and 2 on the shipped sample call log in a real 80x25
# terminal: the report shows the figures of several months, the extraction
# writes March's monthly log. The program runs on a copy of the sample, so
# the sample itself is never touched.
source "$(dirname "$0")/lib.sh"

e2e_start 25 80 "$E2E_SAMPLE"
e2e_wait_for "Show total time this month" || e2e_finish

# Item 1 for one month: the first date, the last date and the totals, each
# followed by the blank of an inside cell of the box.
report() {
    local month=$1 first=$2 last=$3 totals=$4
    e2e_keys F1
    e2e_wait_for "What month (01..12)....?" || e2e_finish
    e2e_keys "$month" Enter
    e2e_wait_for "Press Any Key to Continue" || e2e_finish
    e2e_expect_at 11 27 "What month (01..12)....? $month "
    e2e_expect_at 13 27 "The first date was.....$first "
    e2e_expect_at 15 27 "The last date was......$last "
    e2e_expect_at 17 27 "Total time...Hours:$totals "
    e2e_keys x
    e2e_wait_for "Show total time this month" || e2e_finish
}
report 03 3-02 3-30 " 5 Min: 13 Sec: 32"
report 1 1-04 1-16 " 1 Min: 41 Sec: 5"
report 10 10-03 10-22 " 2 Min: 16 Sec: 20"
report 12 12-05 12-31 " 1 Min: 6 Sec: 5"

# Item 2 for March.
e2e_keys F2
e2e_wait_for "What month (01..12)....?" || e2e_finish
e2e_keys 03 Enter
e2e_wait_for "Press Any Key to Continue" || e2e_finish
e2e_expect_at 13 27 "This will make a time-log file with the"
e2e_expect_at 15 27 "Name TOLLOG03.LOG on present drive"
e2e_keys x
e2e_wait_for "Show total time this month" || e2e_finish

run="$E2E_DIR/run"
printf '%s\r\n' \
    "3/02/87 19:40 Dial CAPAL" "D CAPAL 00:01:02:03 Disconnect" \
    "3/07/87 21:14 Dial CAPAL" "D CAPAL 00:00:48:59 Disconnect" \
    "3/07/87 23:02 Dial NYNYO" "D NYNYO 00:00:12:30 Disconnect" \
    "3/11/87 08:15 Dial ILCHI" "D ILCHI 00:00:05:45 Disconnect" \
    "3/19/87 22:30 Dial UTSLC" "D UTSLC 00:02:10:20 Disconnect" \
    "3/24/87 18:00 Dial NCRTP" "D NCRTP 00:00:33:15 Disconnect" \
    "3/30/87 21:45 Dial CAPAL" "D CAPAL 00:00:20:40 Disconnect" >"$E2E_DIR/expected.log"
cmp -s "$run/TOLLOG03.LOG" "$E2E_DIR/expected.log" || e2e_fail "TOLLOG03.LOG is not March's two lines per record"
cmp -s "$run/TOLLOG.TIM" "$E2E_SOURCE/examples/TOLLOG.TIM" || e2e_fail "the call log has changed"

e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(e2e_status), expected 0"
e2e_finish
