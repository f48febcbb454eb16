/*
 * Paints boxes on a fresh test console for each case and reads the result back as characters,
 * colours, cursor position or failure. A box is a positional list: style, top row, left column,
 * bottom row, right limit, foreground, background, shadow mode. The right limit lies one column
 * past the border, so limit 8 puts the border in column 7. Where colours matter they get a picture
 * of their own, one letter per colour pair, since a cell can hold the right character in the wrong
 * colours.
 */
#include "screenkit/framed_box.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/failure_of.hpp"
#include "support/screen_picture.hpp"
#include "support/screen_text.hpp"
#include "support/test_console.hpp"

namespace tollog::testing {
namespace {

using screenkit::BoxValues;
using screenkit::paint_framed_box;

struct StyleCase {
    // A float, so fractions can be tested too: 2.5 gets all zero codes, not those of style 2 or 3.
    float style;
    // top edge, bottom edge, left edge, right edge, top left, top right,
    // bottom left, bottom right
    std::array<int, 8> codes;
};

TEST(FramedBox, EachStyleHasItsEightBorderCharacters) {
    const std::vector<StyleCase> cases = {
        {1, {196, 196, 179, 179, 218, 191, 192, 217}},
        {2, {205, 205, 179, 179, 213, 184, 212, 190}},
        {3, {205, 205, 186, 186, 201, 187, 200, 188}},
        {4, {220, 223, 221, 222, 220, 220, 223, 223}},
        {5, {254, 254, 254, 254, 254, 254, 254, 254}},
        {6, {176, 176, 176, 176, 176, 176, 176, 176}},
        {7, {42, 42, 42, 42, 42, 42, 42, 42}},
        {8, {236, 236, 236, 236, 236, 236, 236, 236}},
        {9, {178, 178, 178, 178, 178, 178, 178, 178}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {10, {0, 0, 0, 0, 0, 0, 0, 0}},
        {2.5f, {0, 0, 0, 0, 0, 0, 0, 0}},  // not exactly a style
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.style));
        TestConsole t;
        // Rows 2..5, columns 2..7: four columns inside, two inside rows.
        paint_framed_box(t.con, {c.style, 2, 2, 5, 8, 15, 1, 0});
        const terminal::Frame& f = t.con.frame();
        const auto [top, bottom, left, right, top_left, top_right, bottom_left, bottom_right] = c.codes;
        auto code = [&](int r, int col) { return static_cast<int>(f.at(r, col).code); };
        EXPECT_EQ(code(2, 2), top_left);
        EXPECT_EQ(code(2, 7), top_right);
        EXPECT_EQ(code(5, 2), bottom_left);
        EXPECT_EQ(code(5, 7), bottom_right);
        for (int col = 3; col <= 6; ++col) {
            EXPECT_EQ(code(2, col), top) << "column " << col;
            EXPECT_EQ(code(5, col), bottom) << "column " << col;
        }
        for (int r = 3; r <= 4; ++r) {
            EXPECT_EQ(code(r, 2), left) << "row " << r;
            EXPECT_EQ(code(r, 7), right) << "row " << r;
            // The inside is blanks even when the border codes are 0, so an unknown style still
            // clears the area.
            EXPECT_EQ(cells(f, r, 3, 6), "    ") << "row " << r;
        }
        // Rows 1..6 and columns 1..8 include a margin of one cell, which shows that nothing
        // outside the box changes colour. The picture is the same for all styles, so even borders
        // of code 0 get the box's colours.
        EXPECT_EQ(colours(f, {{'b', 15, 1}, {'.', 7, 0}}, 1, 1, 6, 8),
                  lines({"........", ".bbbbbb.", ".bbbbbb.", ".bbbbbb.", ".bbbbbb.", "........"}));
    }
}

struct ShapeCase {
    const char* name;
    BoxValues box;
    std::string rows_1_to_5;
};

TEST(FramedBox, Shapes) {
    // The inside width is right limit - left column - 2: with left column 3, limit 8 gives 8 - 3 -
    // 2 = 3 line characters, and limit 5 gives 0, which leaves the corners side by side. With
    // equal rows the bottom line is painted last, so its corners are the ones that remain.
    const std::vector<ShapeCase> cases = {
        {"the right border is one column left of the right limit",
         {1, 2, 3, 4, 8, 15, 1, 0},
         lines({"", "  ┌───┐", "  │   │", "  └───┘", ""})},
        {"bottom row = top row + 1: no inside rows",
         {1, 2, 3, 3, 8, 15, 1, 0},
         lines({"", "  ┌───┐", "  └───┘", "", ""})},
        {"bottom row = top row: the bottom line over the top line",
         {1, 2, 3, 2, 8, 15, 1, 0},
         lines({"", "  └───┘", "", "", ""})},
        {"inside width 0: corners and sides only",
         {3, 2, 3, 4, 5, 15, 1, 0},
         lines({"", "  ╔╗", "  ║║", "  ╚╝", ""})},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        paint_framed_box(t.con, c.box);
        EXPECT_EQ(drawing(t.con.frame(), 1, 1, 5, 80), c.rows_1_to_5);
    }
}

// The main screen's box: double frame over rows 3..22 and columns 15..71,
// its corner 187 in column 71, the shadow over columns 72..73 and row 23.
TEST(FramedBox, MainScreenBox) {
    TestConsole t;
    t.con.set_colours(15, 1);
    t.con.clear_screen();
    paint_framed_box(t.con, {3, 3, 15, 22, 72, 15, 7, 2});
    const terminal::Frame& f = t.con.frame();
    // Fourteen blanks put the left border in column 15, and 71 - 15 - 1 = 55 inside columns put
    // the right one in column 71.
    const std::string inside = "              ║" + std::string(55, ' ') + "║";
    std::string expected_drawing =
        "\n              ╔═══════════════════════════════════════════════════════╗\n";
    for (int r = 4; r <= 21; ++r) expected_drawing += inside + '\n';
    expected_drawing += "              ╚═══════════════════════════════════════════════════════╝\n\n\n";
    EXPECT_EQ(drawing(f, 2, 1, 24, 80), expected_drawing);
    const std::string blue(14, '.');
    const std::string box(57, 'b');
    std::vector<std::string> expected;
    expected.push_back(std::string(80, '.'));
    expected.push_back(blue + box + std::string(9, '.'));
    for (int r = 4; r <= 22; ++r) expected.push_back(blue + box + "ss" + std::string(7, '.'));
    // The lower shadow starts one column right of the box's left edge: 15 untouched columns, 58
    // shadow cells in columns 16..73, then 7 columns up to 80.
    expected.push_back(std::string(15, '.') + std::string(58, 's') + std::string(7, '.'));
    expected.push_back(std::string(80, '.'));
    std::string expected_colours;
    for (const std::string& r : expected) expected_colours += r + '\n';
    EXPECT_EQ(colours(f, {{'.', 15, 1}, {'b', 15, 7}, {'s', 8, 0}}, 2, 1, 24, 80), expected_colours);
}

struct ShadowCase {
    float mode;
    std::string drawn;
    std::string coloured;
    unsigned colours_after;
    int cursor_row_after;
};

// The shadow reprints what the screen shows beside and below the box in dark
// grey on black; a cell holding code 0 becomes a blank.
TEST(FramedBox, ShadowModes) {
    const std::string untouched = lines({
        "..............",
        "....┌───┐.....",
        "ab␀d│   │jklmn",
        "opqr└───┘x␀z01",
        "23456␀89ABCDEF",
        "..............",
    });
    const std::string no_shadow = lines({"pppppppppppppp", "ppppbbbbbppppp", "ppppbbbbbppppp",
                                         "ppppbbbbbppppp", "pppppppppppppp", "pppppppppppppp"});
    // Cells of code 0 lie left, right and below the box, so the picture tells which cells a shadow
    // reprinted. Mode 2 blanks those in column 11 of row 5 and column 6 of row 6 but leaves column
    // 3 of row 4; mode 1 leaves column 11 and blanks the other two.
    const std::vector<ShadowCase> cases = {
        {2,
         lines({"..............", "....┌───┐.....", "ab␀d│   │jklmn", "opqr└───┘x z01", "23456 89ABCDEF",
                ".............."}),
         lines({"pppppppppppppp", "ppppbbbbbppppp", "ppppbbbbbssppp", "ppppbbbbbssppp", "pppppssssssppp",
                "pppppppppppppp"}),
         attribute_of(8, 0), 7},
        {1,
         lines({"..............", "....┌───┐.....", "ab d│   │jklmn", "opqr└───┘x␀z01", "23456 89ABCDEF",
                ".............."}),
         lines({"pppppppppppppp", "ppppbbbbbppppp", "ppssbbbbbppppp", "ppssbbbbbppppp", "ppsssssspppppp",
                "pppppppppppppp"}),
         attribute_of(8, 0), 7},
        {0, untouched, no_shadow, attribute_of(15, 1), 6},
        {3, untouched, no_shadow, attribute_of(15, 1), 6},
    };
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE("shadow mode " + ::testing::PrintToString(c.mode));
        TestConsole t;
        // Neither the box nor the shadow uses this pair, so a cell still showing it was not
        // repainted.
        t.con.set_colours(14, 5);
        // The explicit length 14 is needed because a string built from a plain literal would end
        // at its first zero character.
        const std::vector<std::string> screen = {
            "..............",
            "..............",
            std::string("ab\0defghijklmn", 14),
            std::string("opqrstuvwx\0z01", 14),
            std::string("23456\0"
                        "89ABCDEF",
                        14),
            "..............",
        };
        for (std::size_t i = 0; i < screen.size(); ++i) {
            t.con.move_cursor(static_cast<float>(i + 2), 1);
            t.con.print_text(screen[i]);
        }
        // Rows 3..5, columns 5..9.
        paint_framed_box(t.con, {1, 3, 5, 5, 10, 15, 1, c.mode});
        EXPECT_EQ(drawing(t.con.frame(), 2, 1, 7, 14), c.drawn);
        EXPECT_EQ(colours(t.con.frame(), {{'p', 14, 5}, {'b', 15, 1}, {'s', 8, 0}}, 2, 1, 7, 14), c.coloured);
        // The colours of the last part painted stay current: 8 on 0 after a shadow, the box's 15
        // on 1 without one. The cursor ends on the row after that part, row 7 below a shadow in
        // row 6, or row 6 below a box ending in row 5.
        EXPECT_EQ(t.con.attribute(), c.colours_after);
        EXPECT_EQ(t.con.cursor_row(), c.cursor_row_after);
        EXPECT_EQ(t.con.cursor_column(), 1);
    }
}

struct EdgeCase {
    const char* name;
    BoxValues box;
    bool fails;
};

// Positions off the screen fail in the console layer with code 5.
TEST(FramedBox, BoxesAtTheEdgesOfTheScreen) {
    // A right shadow takes two columns starting at the right limit: limit 79 fills 79..80, while
    // limit 80 would need column 81. A left shadow takes the two columns before the box: left
    // column 3 uses 1..2, while 2 would need column 0. Left column 5 with limit 6 makes the inside
    // width -1, which fails although width 0 is allowed.
    const std::vector<EdgeCase> cases = {
        {"right shadow beside right limit 79", {1, 3, 70, 5, 79, 15, 1, 2}, false},
        {"right shadow beside right limit 80", {1, 3, 70, 5, 80, 15, 1, 2}, true},
        {"left shadow of a box in column 3", {1, 3, 3, 5, 10, 15, 1, 1}, false},
        {"left shadow of a box in column 2", {1, 3, 2, 5, 10, 15, 1, 1}, true},
        {"shadow row below row 25", {1, 20, 5, 25, 10, 15, 1, 2}, true},
        {"box narrower than two columns", {1, 3, 5, 5, 6, 15, 1, 0}, true},
        {"top row 0", {1, 0, 5, 5, 10, 15, 1, 0}, true},
        {"colour 32", {1, 3, 5, 5, 10, 32, 1, 0}, true},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        EXPECT_EQ(failure_of([&] { paint_framed_box(t.con, c.box); }),
                  c.fails ? std::optional(FailureCode::IllegalFunctionCall) : std::nullopt);
    }
}

}  // namespace
}  // namespace tollog::testing
