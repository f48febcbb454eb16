# Colours and glyphs as the terminal's type and locale allow: the PC palette
# exactly in 24-bit colour, the 16 ANSI colours otherwise (bright forms
# without bold), and ASCII frames in a locale without UTF-8.
source "$(dirname "$0")/lib.sh"

esc=$'\e'
# environment # text the title row must hold, with its colours # frame glyph
scenarios=(
    "TERM=xterm LANG=C.UTF-8#${esc}[42mWirestride Time Recorder${esc}[47m#║"
    "TERM=xterm-256color LANG=C.UTF-8#${esc}[48;5;34mWirestride Time Recorder${esc}[48;5;248m#║"
    "TERM=xterm-256color COLORTERM=truecolor LANG=C.UTF-8#${esc}[48;2;0;170;0mWirestride Time Recorder${esc}[48;2;170;170;170m#║"
    "TERM=xterm LANG=C#${esc}[42mWirestride Time Recorder${esc}[47m#|"
    "TERM=linux LANG=en_US.ISO-8859-1#${esc}[42mWirestride Time Recorder${esc}[47m#|"
)

for scenario in "${scenarios[@]}"; do
    IFS='#' read -r E2E_ENV title frame <<<"$scenario"
    e2e_start 25 80
    e2e_wait_for "Wirestride Time Recorder" || e2e_finish
    e2e_settle
    coloured=$(e2e_screen_colours)
    grep -qF -- "$title" <<<"$(sed -n 6p <<<"$coloured")" || e2e_fail "$E2E_ENV: the title row lacks \"$(cat -v <<<"$title")\""
    [ "$(e2e_cell_text 6 15 1)" = "$frame" ] || e2e_fail "$E2E_ENV: the frame shows \"$(e2e_cell_text 6 15 1)\", not \"$frame\""
    if grep -qE "${esc}\[([0-9;]*;)?1(;[0-9;]*)?m" <<<"$coloured"; then e2e_fail "$E2E_ENV: bold text on the screen"; fi
    e2e_keys F4
    e2e_wait_exit || e2e_finish
    e2e_stop
done
e2e_finish
