/*
 * Renders a region of a frame as text in two views: drawing() shows the characters, colours()
 * shows the attributes as legend letters. Rows and columns count from 1 and both bounds are
 * inclusive. A test can write the expected screen with lines() and compare strings.
 */
#include "support/screen_picture.hpp"

#include <array>

#include "support/screen_text.hpp"

namespace tollog::testing {
namespace {

// Code page 437, codes 176..223: shades, box drawing, blocks.
constexpr std::array<std::string_view, 48> kBoxAndBlocks{
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
};

void append_glyph(std::string& text, unsigned code) {
    if (code >= 32 && code <= 126) {
        text.push_back(static_cast<char>(code));
    } else if (code >= 176 && code <= 223) {
        // The table starts at code 176: code 196 gives index 20, which is "─".
        text += kBoxAndBlocks[code - 176];
    } else if (code == 0) {
        text += "␀";
    } else if (code == 236) {
        text += "∞";
    } else if (code == 254) {
        text += "■";
    } else {
        text += "¤";
    }
}

}  // namespace

std::string drawing(const terminal::Frame& frame, int top, int left, int bottom, int right) {
    std::string text;
    for (int r = top; r <= bottom; ++r) {
        // Only code 32 is cut, so a trailing code 0 stays visible; a blank row ends with last at
        // left - 1 and adds just its newline.
        int last = right;
        while (last >= left && frame.at(r, last).code == ' ') --last;
        for (int c = left; c <= last; ++c) append_glyph(text, frame.at(r, c).code);
        text += '\n';
    }
    return text;
}

std::string drawing(const terminal::Frame& frame) {
    return drawing(frame, 1, 1, terminal::kRows, terminal::kColumns);
}

std::string colours(const terminal::Frame& frame, std::initializer_list<Colour> legend, int top, int left,
                    int bottom, int right) {
    std::string text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            char letter = '?';
            for (const Colour& entry : legend) {
                // Both sides are attribute bytes, so an entry with a foreground of 16 or more
                // matches blinking cells; the first matching entry wins.
                if (attribute_of(entry.foreground, entry.background) == attribute(frame, r, c)) {
                    letter = entry.letter;
                    break;
                }
            }
            text += letter;
        }
        text += '\n';
    }
    return text;
}

std::string lines(std::initializer_list<std::string_view> rows) {
    std::string text;
    for (std::string_view row : rows) {
        text += row;
        text += '\n';
    }
    return text;
}

}  // namespace tollog::testing
