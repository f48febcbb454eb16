// Numeric arguments: rounding halves to even, the ranges and the failure
// that leaves everything as it was; the attribute byte; reading cells back;
// character runs; clearing the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/failure_of.hpp"
#include "support/screen_text.hpp"
#include "support/test_console.hpp"

namespace tollog::testing {
namespace {

using screenkit::Console;

// Arguments are floats, as callers pass them; the expected position is the whole row and column
// after rounding.
struct MoveCase {
    float row, column;
    int expected_row, expected_column;
};

// A half goes to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Rounding up at each half
// would turn 24.5 into 25, and cutting off the fraction would turn 79.5 into 79; both are pinned
// here.
TEST(ConsoleArguments, MoveCursorRoundsHalvesToEven) {
    const std::vector<MoveCase> cases = {
        {2.5f, 3.5f, 2, 4},     {3.5f, 2.5f, 4, 2},     {0.6f, 1.4f, 1, 1},
        {24.5f, 80.4f, 24, 80}, {25.4f, 79.5f, 25, 80}, {25, 80, 25, 80},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.row) + ", " + ::testing::PrintToString(c.column));
        TestConsole t;
        t.con.move_cursor(c.row, c.column);
        EXPECT_EQ(t.con.cursor_row(), c.expected_row);
        EXPECT_EQ(t.con.cursor_column(), c.expected_column);
    }
}

// attribute is the byte expected both as the console's current attribute and in the printed cell;
// shown is only the label of a failed case.
struct ColourCase {
    float foreground, background;
    unsigned attribute;
    const char* shown;
};

// Bit 7 blink (foreground 16..31), bits 6..4 background AND 7, bits 3..0
// foreground AND 15.
TEST(ConsoleArguments, SetColoursMakesTheAttributeByte) {
    // Both arguments are rounded before the bits are put together. 14 on 12 gives 12 AND 7 = 4, so
    // 0x40 + 0x0E = 0x4E. 15.5 becomes 16, which is blink with foreground 0, and 3.5 becomes 4, so
    // 0x80 + 0x40 = 0xC0.
    const std::vector<ColourCase> cases = {
        {15, 1, 0x1F, "bright white on blue"},
        {31, 4, 0xCF, "blinking bright white on red"},
        {16, 0, 0x80, "blinking black on black"},
        {0, 7, 0x70, "black on white"},
        {7, 8, 0x07, "background 8 shown as 0"},
        {14, 12, 0x4E, "background 12 shown as 4"},
        {31, 15, 0xFF, "background 15 shown as 7"},
        {8, 0, 0x08, "dark grey on black"},
        {-0.5f, 2.5f, 0x20, "-0.5 rounds to 0, 2.5 to 2"},
        {15.5f, 3.5f, 0xC0, "15.5 rounds to 16, 3.5 to 4"},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.shown);
        TestConsole t;
        t.con.set_colours(c.foreground, c.background);
        t.con.move_cursor(2, 2);
        t.con.print_text("x");
        EXPECT_EQ(t.con.attribute(), c.attribute);
        EXPECT_EQ(attribute(t.con.frame(), 2, 2), c.attribute);
        // The neighbour still has a fresh console's 0x07, which shows that set_colours affects
        // later printing and does not repaint the screen.
        EXPECT_EQ(attribute(t.con.frame(), 2, 3), 0x07u) << "cells already there keep their colours";
    }
}

// The operations take a const Console, so they must work without changing the screen, the cursor
// or the colours.
struct TextCase {
    const char* name;
    std::function<std::string(const Console&)> operation;
    std::string expected;
};

TEST(ConsoleArguments, CharacterFromCodeAndCharacterRun) {
    // The two calls treat large codes differently: a run takes 321 and keeps 321 - 256 = 65, "A",
    // whereas character_from_code refuses 256. The texts are wrapped in string_view to pick the
    // overload that repeats a first character. A zero code is expected as a string of length 1,
    // because a plain "" would be empty.
    const std::vector<TextCase> cases = {
        {"code 65", [](const Console& c) { return c.character_from_code(65); }, "A"},
        {"code 0", [](const Console& c) { return c.character_from_code(0); }, std::string(1, '\0')},
        {"code 255", [](const Console& c) { return c.character_from_code(255); }, "\xff"},
        {"code 65.5 rounds to 66", [](const Console& c) { return c.character_from_code(65.5f); }, "B"},
        {"code 66.5 rounds to 66", [](const Console& c) { return c.character_from_code(66.5f); }, "B"},
        {"code -0.5 rounds to 0", [](const Console& c) { return c.character_from_code(-0.5f); },
         std::string(1, '\0')},
        {"run of 3 code 196", [](const Console& c) { return c.character_run(3, 196); }, "\xc4\xc4\xc4"},
        {"run of 0", [](const Console& c) { return c.character_run(0, 65); }, ""},
        {"run of 2.5 rounds to 2", [](const Console& c) { return c.character_run(2.5f, 65); }, "AA"},
        {"run of 3.5 rounds to 4", [](const Console& c) { return c.character_run(3.5f, 65); }, "AAAA"},
        {"run of -0.5 rounds to 0", [](const Console& c) { return c.character_run(-0.5f, 65); }, ""},
        {"run code 65.5 rounds to 66", [](const Console& c) { return c.character_run(2, 65.5f); }, "BB"},
        {"run code 321 keeps its low eight bits", [](const Console& c) { return c.character_run(2, 321); },
         "AA"},
        {"run of a text repeats its first character",
         [](const Console& c) { return c.character_run(3, std::string_view("xyz")); }, "xxx"},
        {"run of a text, count 0", [](const Console& c) { return c.character_run(0, std::string_view("x")); },
         ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        EXPECT_EQ(c.operation(t.con), c.expected);
    }
}

TEST(ConsoleArguments, ReadScreenCell) {
    TestConsole t;
    t.con.set_colours(31, 4);
    t.con.move_cursor(2, 2);
    // The length 2 is needed: built from the literal alone, the string would end at the zero
    // character and nothing would be printed.
    t.con.print_text(std::string("\0\xc9", 2));
    t.con.set_colours(0, 7);
    t.con.move_cursor(25, 80);
    // Printing in the last cell must not scroll the screen, or the characters on row 2 would no
    // longer be where the cases below look for them.
    t.con.print_text("A");
    // Parks the cursor on a cell that no case reads, so that a read which moved it would be
    // noticed at the end.
    t.con.move_cursor(7, 9);

    struct {
        float row, column;
        int code;
    } const cases[] = {
        {2, 2, 32},         // code 0 reads as a blank
        {2, 3, 201},        // a box-drawing character, whatever its colours
        {25, 80, 65},       // the last cell
        {1, 1, 32},         // never written
        {2.5f, 2.5f, 32},   // rounds to (2, 2)
        {1.5f, 3.5f, 32},   // rounds to (2, 4): never written
        {2.4f, 3.4f, 201},  // rounds to (2, 3)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.row) + ", " + ::testing::PrintToString(c.column));
        EXPECT_EQ(t.con.read_screen_cell(c.row, c.column), c.code);
    }
    EXPECT_EQ(t.con.cursor_row(), 7) << "reading does not move the cursor";
    EXPECT_EQ(t.con.cursor_column(), 9);
}

// The console is not const here because some operations would change it if they were accepted.
// Results of the others are dropped, as only the failure counts.
struct RangeCase {
    const char* name;
    std::function<void(Console&)> operation;
};

// Every argument out of range fails with code 5 and leaves the screen, the
// cursor and the colours as they were.
TEST(ConsoleArguments, OutOfRangeFailsAndChangesNothing) {
    // NaN is false in every ordered comparison, so a check written as "below the lowest or above
    // the highest" would let it through; its case below pins that it is refused.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Limits apply to the rounded value, given in brackets: row 25.4 is accepted elsewhere as 25,
    // but 25.5 becomes 26 and fails, and column 0.5 becomes 0. Several cases pair a good first
    // argument with a bad second one, to show that nothing is stored until both have been checked.
    const std::vector<RangeCase> cases = {
        {"move cursor row 0", [](Console& c) { c.move_cursor(0, 1); }},
        {"move cursor row 26", [](Console& c) { c.move_cursor(26, 1); }},
        {"move cursor row 25.5 (26)", [](Console& c) { c.move_cursor(25.5f, 1); }},
        {"move cursor row -1", [](Console& c) { c.move_cursor(-1, 5); }},
        {"move cursor row NaN", [nan](Console& c) { c.move_cursor(nan, 1); }},
        {"move cursor column 0", [](Console& c) { c.move_cursor(1, 0); }},
        {"move cursor column 0.5 (0)", [](Console& c) { c.move_cursor(1, 0.5f); }},
        {"move cursor column 81", [](Console& c) { c.move_cursor(5, 81); }},
        {"move cursor row 26 column 81", [](Console& c) { c.move_cursor(26, 81); }},
        {"set colours foreground 32", [](Console& c) { c.set_colours(32, 0); }},
        {"set colours foreground 31.5 (32)", [](Console& c) { c.set_colours(31.5f, 0); }},
        {"set colours foreground -1", [](Console& c) { c.set_colours(-1, 0); }},
        {"set colours background 16", [](Console& c) { c.set_colours(5, 16); }},
        {"set colours background 15.5 (16)", [](Console& c) { c.set_colours(5, 15.5f); }},
        {"set colours background -0.6 (-1)", [](Console& c) { c.set_colours(5, -0.6f); }},
        {"character from code 256", [](Console& c) { c.character_from_code(256); }},
        {"character from code 255.5 (256)", [](Console& c) { c.character_from_code(255.5f); }},
        {"character from code -1", [](Console& c) { c.character_from_code(-1); }},
        {"character run count -1", [](Console& c) { c.character_run(-1, 65); }},
        {"character run count -0.6 (-1)", [](Console& c) { c.character_run(-0.6f, 65); }},
        {"character run of a text, count -1", [](Console& c) { c.character_run(-1, std::string_view("x")); }},
        {"character run of the empty text", [](Console& c) { c.character_run(1, std::string_view()); }},
        {"read screen cell row 0", [](Console& c) { c.read_screen_cell(0, 1); }},
        {"read screen cell row 26", [](Console& c) { c.read_screen_cell(26, 1); }},
        {"read screen cell column 0", [](Console& c) { c.read_screen_cell(1, 0); }},
        {"read screen cell column 81", [](Console& c) { c.read_screen_cell(1, 81); }},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        // The starting state differs from a fresh console in colours, position and text, so a
        // failed call that reset any of them would be caught.
        t.con.set_colours(14, 3);
        t.con.move_cursor(5, 7);
        t.con.print_text("abc");
        // A copy of its own, taken before the call; a reference to the console's frame would be
        // compared with itself.
        const terminal::Frame before = t.con.frame();
        const unsigned char colours = t.con.attribute();

        EXPECT_EQ(failure_of([&] { c.operation(t.con); }), FailureCode::IllegalFunctionCall);
        EXPECT_EQ(t.con.frame().cells, before.cells);
        // Cases such as row 1 with column 0 would leave 1 here if the row were stored before the
        // column was checked.
        EXPECT_EQ(t.con.cursor_row(), 5);
        // Printing "abc" from column 7 moved the cursor to column 10.
        EXPECT_EQ(t.con.cursor_column(), 10);
        // In the same way, foreground 5 with background 16 must not leave the new foreground
        // behind.
        EXPECT_EQ(t.con.attribute(), colours);
    }
}

TEST(ConsoleArguments, ClearScreenBlanksEveryCellInTheCurrentColours) {
    TestConsole t;
    t.con.set_colours(2, 5);
    // Fills all 25 rows with a visible character in other colours, so clearing has to rewrite both
    // the character and the attribute of each cell to pass.
    for (int r = 1; r <= terminal::kRows; ++r) {
        t.con.move_cursor(static_cast<float>(r), 1);
        t.con.print_text(std::string(80, 'X'));
    }
    // 30 is blink with foreground 14, and background 11 is shown as 3, so the cleared cells get
    // 0x80 + 0x30 + 0x0E = 0xBE. Clearing thus keeps the blink bit as well.
    t.con.set_colours(30, 11);
    t.con.clear_screen();
    for (int r = 1; r <= terminal::kRows; ++r) {
        EXPECT_EQ(row(t.con.frame(), r), std::string(80, ' ')) << "row " << r;
        for (int c = 1; c <= terminal::kColumns; ++c) {
            // ASSERT ends the test at the first wrong cell; going on could report up to 2000 of
            // them.
            ASSERT_EQ(attribute(t.con.frame(), r, c), attribute_of(30, 11)) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(t.con.cursor_row(), 1);
    EXPECT_EQ(t.con.cursor_column(), 1);
}

// A key wait comes after whatever was drawn has been painted.
TEST(ConsoleArguments, PollKeyPaintsFirst) {
    TestConsole t({"a"});
    t.con.print_text("x");
    // Printing changes the frame only; nothing has been flushed to the sink until a key is asked
    // for.
    EXPECT_EQ(t.sink.flushes, 0);
    EXPECT_EQ(t.con.poll_key(), "a");
    EXPECT_EQ(t.sink.flushes, 1);
    // With the script used up, the poll returns an empty text, the answer for no key waiting.
    EXPECT_EQ(t.con.poll_key(), "");
}

}  // namespace
}  // namespace tollog::testing
