# The cursor's style given back: every byte the program writes to the pane
# is kept, through an entry in overwrite and insert mode and the end.
# Where the terminal's entry has Se, that is the last cursor style sent and
# DECSCUSR 0 never is; where there is none, DECSCUSR 0; in rxvt-unicode
# and mlterm no cursor style at all.
source "$(dirname "$0")/lib.sh"

# The cursor-style sequences (DECSCUSR) in the bytes, in their order, as
# "^[[3 q,^[[1 q,".
styles() { LC_ALL=C grep -ao $'\x1b\[[0-9]* q' "$E2E_DIR/bytes" | cat -v | tr '\n' ,; }

# Runs item 1 with an entry in both modes and ends; leaves the bytes.
run_entry() {
    rm -f "$E2E_DIR/bytes" "$E2E_DIR/piping"
    E2E_ENV="TERM=$1 LANG=C.UTF-8"
    E2E_BEFORE="while [ ! -f '$E2E_DIR/piping' ]; do sleep 0.02; done"
    e2e_start 25 80 "$E2E_SAMPLE"
    e2e_tmux pipe-pane -o -t "$E2E_NAME" "cat >>'$E2E_DIR/bytes'"
    touch "$E2E_DIR/piping"
    e2e_wait_for "Show total time this month" || e2e_finish
    e2e_keys F1
    e2e_wait_for "What month (01..12)....?" || e2e_finish
    e2e_keys 0 IC 3 Enter
    e2e_wait_for "Hours: 5 Min: 13 Sec: 32" || e2e_finish
    e2e_keys x
    e2e_wait_for "Show total time this month" || e2e_finish
    e2e_keys F4
    e2e_wait_exit || e2e_finish
    e2e_stop
}

# Overwrite mode's underline, then insert mode's block.
shapes='^[[3 q,^[[1 q,'

for term in xterm-256color tmux-256color st-256color; do
    run_entry "$term"
    got=$(styles)
    [ "$got" = "$shapes^[[2 q," ] || e2e_fail "$term: the cursor styles sent: $got"
done

run_entry xterm-kitty
got=$(styles)
[ "$got" = "$shapes^[[0 q," ] || e2e_fail "xterm-kitty: the cursor styles sent: $got"

for term in rxvt-unicode-256color mlterm; do
    run_entry "$term"
    [ -s "$E2E_DIR/bytes" ] || e2e_fail "$term: nothing captured"
    got=$(styles)
    [ -z "$got" ] || e2e_fail "$term: cursor styles sent: $got"
done
e2e_finish
