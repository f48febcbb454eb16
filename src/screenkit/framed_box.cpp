/*
 * Paints the box from top to bottom through the console, then its shadow: two columns beside it
 * and one row below. The frame style is first turned into eight character codes, one for each edge
 * and corner. The shadow has no characters of its own: they are read back from the screen and
 * printed again in other colours at the same cells. The cursor is placed anew for each printed
 * row, because print line moves it on.
 */
#include "screenkit/framed_box.hpp"

#include <array>

namespace tollog::screenkit {
namespace {

struct FrameCharacters {
    float top, bottom, left, right, top_left, top_right, bottom_left, bottom_right;
};

FrameCharacters same_everywhere(float code) { return {code, code, code, code, code, code, code, code}; }

FrameCharacters frame_characters(float style) {
    // Each row follows the member order of FrameCharacters: the four edges, then the four corners.
    // Style s takes row s - 1.
    static constexpr std::array<FrameCharacters, 4> lines{{
        {196, 196, 179, 179, 218, 191, 192, 217},  // single line
        {205, 205, 179, 179, 213, 184, 212, 190},  // double across, single down
        {205, 205, 186, 186, 201, 187, 200, 188},  // double line
        {220, 223, 221, 222, 220, 220, 223, 223},  // half blocks
    }};
    // Styles 5..9 use one character all round: style 9 takes index 4, code 178.
    static constexpr std::array<float, 5> single_character{254, 176, 42, 236, 178};

    // Only an exact style number selects a frame; 2.5 is no style.
    for (int s = 1; s <= 9; ++s) {
        if (style != static_cast<float>(s)) continue;
        if (s <= 4) return lines[static_cast<std::size_t>(s - 1)];
        return same_everywhere(single_character[static_cast<std::size_t>(s - 5)]);
    }
    return same_everywhere(0);
}

// The shadow shows the characters under it in dark grey on black.
constexpr Colours kShadowColours{colour::dark_grey, colour::black};

}  // namespace

void paint_framed_box(Console& con, const BoxValues& box) {
    const FrameCharacters ch = frame_characters(box.frame_style);
    // The box covers left_column to right_limit - 1, and two of those columns are frame. From 3 to
    // a limit of 74 it is 71 wide, 69 inside.
    const float inside = box.right_limit - box.left_column - 2;

    con.set_colours(box.foreground, box.background);
    con.move_cursor(box.top_row, box.left_column);
    con.print_line(con.character_from_code(ch.top_left) + con.character_run(inside, ch.top) +
                   con.character_from_code(ch.top_right));

    // Only the rows between the edges: 4..8 for a box from 3 to 9, none when the bottom row
    // directly follows the top.
    for (float r = box.top_row + 1; r <= box.bottom_row - 1; ++r) {
        con.move_cursor(r, box.left_column);
        con.set_colours(box.foreground, box.background);
        con.print_line(con.character_from_code(ch.left) + con.character_run(inside, 32) +
                       con.character_from_code(ch.right));
    }

    con.set_colours(box.foreground, box.background);
    con.move_cursor(box.bottom_row, box.left_column);
    con.print_line(con.character_from_code(ch.bottom_left) + con.character_run(inside, ch.bottom) +
                   con.character_from_code(ch.bottom_right));

    auto cell = [&](float r, float c) {
        return con.character_from_code(static_cast<float>(con.read_screen_cell(r, c)));
    };

    if (box.shadow_mode == 2) {
        for (float r = box.top_row + 1; r <= box.bottom_row; ++r) {
            const std::string first = cell(r, box.right_limit);
            const std::string second = cell(r, box.right_limit + 1);
            con.set_colours(kShadowColours);
            con.move_cursor(r, box.right_limit);
            con.print_text(first);
            con.print_line(second);
        }
        // The strip is shifted to the right: with left column 3 and limit 74 it covers columns
        // 4..75, ending under the outer column of the side shadow. It is collected whole before
        // the colours change and goes out in one print.
        std::string below;
        for (float c = box.left_column + 1; c <= box.right_limit + 1; ++c)
            below += cell(box.bottom_row + 1, c);
        con.set_colours(kShadowColours);
        con.move_cursor(box.bottom_row + 1, box.left_column + 1);
        con.print_line(below);
    } else if (box.shadow_mode == 1) {
        for (float r = box.top_row + 1; r <= box.bottom_row; ++r) {
            const std::string inner = cell(r, box.left_column - 1);
            const std::string outer = cell(r, box.left_column - 2);
            con.set_colours(kShadowColours);
            con.move_cursor(r, box.left_column - 2);
            con.print_text(outer);
            con.print_line(inner);
        }
        std::string below;
        // Shifted to the left instead: with left column 10 and limit 20 it covers columns 8..18,
        // so the box's last column, 19, has no shadow below.
        for (float c = box.left_column - 2; c <= box.right_limit - 2; ++c)
            below += cell(box.bottom_row + 1, c);
        con.set_colours(kShadowColours);
        con.move_cursor(box.bottom_row + 1, box.left_column - 2);
        con.print_line(below);
    }
}

}  // namespace tollog::screenkit
