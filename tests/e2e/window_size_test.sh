# Windows of other sizes: the picture keeps to the top-left 25x80 corner;
# a smaller window shows what fits and a note, and gets the whole picture
# back when it grows.
source "$(dirname "$0")/lib.sh"

# Lines 1..rows of a screen, columns 1..columns (characters, not bytes),
# trailing blanks cut as tmux cuts them.
corner() {
    local rows=$1 columns=$2
    sed -n "1,${rows}p" | while IFS= read -r line; do
        LC_ALL=C.UTF-8 bash -c 'printf "%s\n" "${1:0:$2}"' _ "$line" "$columns"
    done | sed 's/ *$//'
}

e2e_start 25 80
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
e2e_settle
full=$(e2e_screen)

# Smaller: no wrapped rows, nothing scrolled, the note on the last row.
e2e_resize 20 60
e2e_wait_for "needs a window of 80x25" || e2e_finish
e2e_settle
small=$(e2e_screen)
[ "$(corner 19 60 <<<"$small")" = "$(corner 19 60 <<<"$full")" ] ||
    e2e_fail "the small window does not show the picture's corner: $(printf '\n%s' "$small")"
[ "$(sed -n 20p <<<"$small" | grep -c "needs a window of 80x25")" = 1 ] || e2e_fail "no note on row 20"

# Back to 80x25: the whole screen again, cell for cell.
e2e_resize 25 80
e2e_settle
for ((i = 0; i < 40; i++)); do
    [ "$(e2e_screen)" = "$full" ] && break
    sleep 0.05
done
[ "$(e2e_screen)" = "$full" ] || e2e_fail "after growing the screen differs: $(printf '\n%s' "$(e2e_screen)")"
e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(e2e_status) after the resizes"
e2e_expect_terminal_restored
e2e_stop

# A large window: the same picture in the top-left corner, nothing beyond.
e2e_start 40 120
e2e_wait_for "Wirestride Time Recorder" || e2e_finish
e2e_settle
large=$(e2e_screen)
[ "$(corner 25 80 <<<"$large")" = "$(corner 25 80 <<<"$full")" ] ||
    e2e_fail "the large window's corner differs from the 80x25 screen"
beyond=$(sed -n '1,25p' <<<"$large" | while IFS= read -r line; do
    LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:80}"' _ "$line"
done)
[ -z "${beyond// /}" ] || e2e_fail "painted right of column 80: \"$beyond\""
[ -z "$(sed -n '26,40p' <<<"$large" | tr -d ' \n')" ] || e2e_fail "painted below row 25"
e2e_keys F4
e2e_wait_exit || e2e_finish
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(e2e_status) in the large window"
# The prompt comes back below the picture, which stays whole.
[ "$(corner 25 80 <<<"$(e2e_screen)")" = "$(corner 25 80 <<<"$full")" ] ||
    e2e_fail "the picture did not stay after the end"
e2e_finish
