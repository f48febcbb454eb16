# Keys as other terminals send them, typed as raw bytes into the pane: the
# main menu reacts as to the PC keys.
source "$(dirname "$0")/lib.sh"

hex() { od -An -tx1 | tr -s ' \n' ' '; }

# what, the bytes typed at the menu (printf form); every script ends at item 4
scenarios=(
    "xterm F4|\eOS"
    "rxvt and putty F4|\e[14~"
    "Linux console F4|\e[[D"
    "xterm Ctrl+F4 is no F4, then F4|\e[1;5S\eOS"
    "xterm Down in normal mode, Enter|\e[B\e[B\e[B\r"
    "xterm Down in application mode, Enter|\eOB\eOB\eOB\r"
    "Down with a Shift modifier, keypad style Enter as LF|\e[1;2B\e[1;2B\e[1;2B\n"
    "rxvt Shift+Down|\e[b\e[b\e[b\r"
    "unknown sequences are swallowed whole|\e[99~\e[1;2;3z\eOB\eOB\eOB\r"
    "Up from item 4 and back down|\e[B\e[B\e[B\eOA\e[B\r"
    "the F4 key of the menu characters|>"
)

for scenario in "${scenarios[@]}"; do
    what=${scenario%%|*}
    bytes=${scenario#*|}
    e2e_start 25 80
    e2e_wait_for "Wirestride Time Recorder" || e2e_finish
    # shellcheck disable=SC2059
    e2e_bytes $(printf "$bytes" | hex)
    e2e_wait_exit 5 || { echo "in the scenario: $what"; e2e_finish; }
    [ "$(e2e_status)" = 0 ] || e2e_fail "$what: exit status $(e2e_status)"
    e2e_stop
done

# At a month entry. Each script types an entry by the keys of some terminal;
# the month it leaves shows as the report's first date.
# what | bytes (printf form) | first date
entries=(
    "Esc followed at once by a sequence is that key (Left)|13\e[D2\r|12-05"
    "xterm Home, Del|x3\e[H\e[3~\r|3-02"
    "xterm application mode Home|x3\eOH\e[3~\r|3-02"
    "tmux and Linux console Home|x3\e[1~\e[3~\r|3-02"
    "rxvt Home|x3\e[7~\e[3~\r|3-02"
    "xterm Ctrl+Left|x3\e[1;5D\e[3~\r|3-02"
    "rxvt Ctrl+Left|x3\eOd\e[3~\r|3-02"
    "xterm Ctrl+End|3xy\e[D\e[D\e[1;5F\r|3-02"
    "rxvt Ctrl+End|3xy\e[D\e[D\e[8^\r|3-02"
    "End forms and Backspace|3x\e[H\e[F\x7f\r|3-02"
    "rxvt End|3x\e[H\e[8~\x7f\r|3-02"
    "Linux console F1 is ignored in the entry|1\e[[A0\r|10-03"
    "a character without a CP437 code is refused (the euro sign)|\xe2\x82\xac3\r|3-02"
)

e2e_start 25 80 "$E2E_SAMPLE"
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
month_prompt() {
    e2e_keys F1
    e2e_wait_for "What month (01..12)....?" || e2e_finish
}
first_date() {
    e2e_wait_for "Press Any Key to Continue" || e2e_finish
    e2e_cell_text 13 50 6 | sed 's/ *$//'
}
back_to_menu() {
    e2e_keys x
    e2e_wait_for "Show total time this month" || e2e_finish
}
for entry in "${entries[@]}"; do
    IFS='|' read -r what bytes expected <<<"$entry"
    month_prompt
    # shellcheck disable=SC2059
    e2e_bytes $(printf "$bytes" | hex)
    seen=$(first_date)
    [ "$seen" = "$expected" ] || e2e_fail "$what: first date \"$seen\", expected \"$expected\""
    back_to_menu
done

# A UTF-8 letter with a CP437 code is typed as that code and echoed back;
# Esc followed by a byte that begins no sequence erases, then types it.
month_prompt
e2e_bytes c3 a9
e2e_wait_for "? é" || e2e_finish
e2e_bytes 1b 33 0d
seen=$(first_date)
[ "$seen" = 3-02 ] || e2e_fail "Esc and 3 after a typed é: first date \"$seen\""
back_to_menu

# Esc alone, once nothing follows it, erases the entry.
month_prompt
e2e_keys 1 2
e2e_wait_for "? 12" || e2e_finish
e2e_bytes 1b
for ((i = 0; i < 100; i++)); do
    e2e_screen | grep -qF "? 12" || break
    sleep 0.05
done
e2e_keys 3 Enter
seen=$(first_date)
[ "$seen" = 3-02 ] || e2e_fail "Esc alone did not erase the entry: first date \"$seen\""
back_to_menu

e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(e2e_status) after the entries"
e2e_finish
