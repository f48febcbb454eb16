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
e2e_finish
