# Terminals without colours (an entry without colors, and NO_COLOR): no
# colour on any screen, the bar and its label in reverse, the other labels
# plain, bright text bold, the key-wait prompt and the error notice in
# reverse, the shadow dim where the entry has dim.
source "$(dirname "$0")/lib.sh"

if ! command -v python3 >/dev/null 2>&1; then
    echo "python3 is not installed: skipped"
    exit 77
fi

esc=$'\e'

# The renditions of the cells of one row, one character a cell: "-"
# plain, "b" bold, "d" dim, "r" reverse, "R" bold and reverse, "?" another
# mixture, "C" where a colour is set. tmux sends only what changes from
# cell to cell, so the capture is read from its top.
row_renditions() {
    e2e_screen_colours | python3 -c '
import re, sys
looks = {"": "-", "b": "b", "d": "d", "r": "r", "br": "R"}
state, colour = set(), False
for number, line in enumerate(sys.stdin.read().split("\n"), 1):
    cells = ""
    for part in re.split("(\x1b\\[[0-9;]*m)", line):
        if part.startswith("\x1b["):
            for p in (part[2:-1] or "0").split(";"):
                if p in ("", "0"): state, colour = set(), False
                elif p in ("1", "2", "7"): state.add("bdr"["127".index(p)])
                elif p == "22": state -= {"b", "d"}
                elif p == "27": state.discard("r")
                elif p not in ("39", "49"): colour = True
            continue
        cells += ("C" if colour else looks.get("".join(sorted(state)), "?")) * len(part)
    if number == int(sys.argv[1]):
        print(cells)
' "$1"
}

# Fails unless the cells of a row from a column on have the renditions
# given (as row_renditions writes them).
expect_renditions() {
    local row=$1 column=$2 expected=$3 what=$4 seen
    seen=$(row_renditions "$row")
    seen=${seen:$((column - 1)):${#expected}}
    [ "$seen" = "$expected" ] || e2e_fail "$E2E_ENV, $what: row $row from column $column: \"$seen\", expected \"$expected\""
}

expect_no_colour() {
    local what=$1 row
    for ((row = 1; row <= 25; row++)); do
        if row_renditions "$row" | grep -q C; then e2e_fail "$E2E_ENV, $what: colour on row $row"; fi
    done
}

# A text of n times one character.
times() { printf "%${2}s" "" | tr ' ' "$1"; }

# environment # the rendition of the shadow beside the main box
scenarios=(
    "TERM=xterm-mono LANG=C.UTF-8#-"
    "TERM=vt100 LANG=C.UTF-8#-"
    "TERM=xterm-256color NO_COLOR=1 LANG=C.UTF-8#d"
)

for scenario in "${scenarios[@]}"; do
    IFS='#' read -r E2E_ENV shadow <<<"$scenario"
    e2e_start 25 80 "$E2E_SAMPLE"
    e2e_wait_for "Wirestride Time Recorder" || e2e_finish
    e2e_settle
    expect_no_colour "the main menu"
    expect_renditions 6 31 "$(times b 24)" "the title"
    # The bar: its label "F 1" reverse, its text bold and reverse; the
    # other labels plain, their texts bold.
    expect_renditions 10 22 "rrr$(times R 37)" "the bar"
    expect_renditions 12 22 "---$(times b 37)" "an item off the bar"
    expect_renditions 12 72 "$shadow$shadow" "the shadow"
    e2e_keys Down
    e2e_settle
    expect_renditions 10 22 "---$(times b 37)" "the bar gone on"
    expect_renditions 12 22 "rrr$(times R 37)" "the bar moved on"

    # Item 1 and its key-wait prompt, bold and reverse.
    e2e_keys F1
    e2e_wait_for "What month (01..12)....?" || e2e_finish
    expect_no_colour "item 1's entry"
    e2e_keys 0 3 Enter
    e2e_wait_for "Press Any Key to Continue" || e2e_finish
    expect_no_colour "item 1"
    expect_renditions 21 27 "$(times R 25)" "the key-wait prompt"
    e2e_keys x
    e2e_wait_for "Show total time this month" || e2e_finish

    # Item 3's listing, and the error notice: item 3 of a month without a
    # monthly log.
    e2e_keys F2
    e2e_wait_for "What month (01..12)....?" || e2e_finish
    e2e_keys 3 Enter
    e2e_wait_for "Press Any Key to Continue" || e2e_finish
    e2e_keys x
    e2e_wait_for "Show total time this month" || e2e_finish
    e2e_keys F3
    e2e_wait_for "What month do you want to use" || e2e_finish
    e2e_keys 3 Enter
    e2e_wait_for "Complete Listing Log" || e2e_finish
    e2e_wait_for "Press Any Key to Continue" || e2e_finish
    expect_no_colour "the listing"
    expect_renditions 6 5 "$(times b 7)" "the listing"
    e2e_keys x
    e2e_wait_for "Show total time this month" || e2e_finish
    e2e_keys F3
    e2e_wait_for "What month do you want to use" || e2e_finish
    e2e_keys 5 Enter
    e2e_wait_for "An error as occured" || e2e_finish
    e2e_wait_for "Press Any Key to Continue" || e2e_finish
    expect_no_colour "the error notice"
    expect_renditions 5 6 "$(times R 61)" "the error notice's text"
    expect_renditions 8 4 "$(times R 69)" "the error notice's blank row"
    expect_renditions 9 27 "$(times R 25)" "the error notice's prompt"
    expect_renditions 10 4 "$(times "$shadow" 72)" "the error notice's shadow"
    e2e_keys x
    e2e_wait_for "Show total time this month" || e2e_finish
    e2e_keys F4
    e2e_wait_exit || e2e_finish
    [ "$(e2e_status)" = 0 ] || e2e_fail "$E2E_ENV: exit status $(e2e_status)"
    e2e_stop
done
e2e_finish
