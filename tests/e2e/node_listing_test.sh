# Item 2 then item 3 for the same month on the sample call log: the
# listing shows that month's hours and minutes per city node.
source "$(dirname "$0")/lib.sh"

e2e_start 25 80 "$E2E_SAMPLE"
e2e_wait_for "or press correct F-key" || e2e_finish

# Item 2 makes TOLLOG3.LOG.
e2e_keys F2
e2e_wait_for "What month (01..12)" || e2e_finish
e2e_keys 3 Enter
e2e_wait_for "Press Any Key to Continue" || e2e_finish
[ -s "$E2E_DIR/run/TOLLOG3.LOG" ] || e2e_fail "item 2 made no TOLLOG3.LOG"
e2e_keys Space
e2e_wait_for "or press correct F-key" || e2e_finish

# Item 3 on the same month text.
e2e_keys F3
e2e_wait_for "MUST HAVE ALREADY CREATED MONTHLY LOG !!!" || e2e_finish
e2e_expect_at 12 10 "What month do you want to use..(01...12)? "
e2e_keys 3 Enter
e2e_wait_for "Press Any Key to Continue" || e2e_finish

e2e_expect_at 4 21 "Complete Listing Log (time on each node)..........."
for column in 5 29 54; do
    e2e_expect_at 6 "$column" "City          Hrs-mins"
    e2e_expect_at 7 "$column" "-----------   --------"
done
e2e_wait_at 22 27 "Press Any Key to Continue"

# Row, name column, name, time text: the nodes of the month's calls and a
# few without any (Boston's call is in month 2, Wash DC's in 4, Atlanta's
# in 10).
while IFS='|' read -r row column name time; do
    e2e_expect_at "$row" "$column" "$name"
    e2e_expect_at "$row" "$((column + 15))" "$time "
done <<'TABLE'
10|5|Chicago| 0: 5
13|29|New York| 0: 12
15|29|Palo Alto| 2: 11
19|29|R.T.C.| 0: 33
9|54|Salt Lake City| 2: 10
9|5|Boston| 0: 0
17|54|Wash DC| 0: 0
8|5|Atlanta| 0: 0
TABLE

e2e_keys Space
e2e_wait_for "or press correct F-key" || e2e_finish
e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(e2e_status), expected 0"
e2e_finish
