#pragma once

#include <string>
#include <string_view>

namespace tollog::terminal::sequence {

// Every control sequence the program sends to a terminal (ECMA-48 and the
// private modes of xterm that VTE, tmux, rxvt and the Linux console share).

inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
inline constexpr std::string_view kCursorHidden = "\x1b[?25l";
inline constexpr std::string_view kCursorVisible = "\x1b[?25h";
// DECSCUSR. The PC cursor blinks; there is no half block, so the insert
// mode cursor is a block.
inline constexpr std::string_view kCursorUnderline = "\x1b[3 q";
inline constexpr std::string_view kCursorBlock = "\x1b[1 q";
inline constexpr std::string_view kAttributesReset = "\x1b[0m";
inline constexpr std::string_view kEraseDisplay = "\x1b[2J";
inline constexpr std::string_view kBell = "\a";

// CUP with the defaults left out: "\e[H", "\e[5H", "\e[5;7H".
inline std::string cursor_to(int row, int column) {
    std::string out = "\x1b[";
    if (row != 1 || column != 1) out += std::to_string(row);
    if (column != 1) out += ';' + std::to_string(column);
    out += 'H';
    return out;
}

// CUF: the cursor n cells to the right on its row.
inline std::string cursor_forward(int cells) {
    return cells == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(cells) + 'C';
}

}  // namespace tollog::terminal::sequence
