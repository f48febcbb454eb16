// Where text lands: the fit rule, column 81, line ends and scrolling of rows
// 1..24 (row 25 never scrolls), and the control characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_picture.hpp"
#include "support/screen_text.hpp"
#include "support/test_console.hpp"

namespace tollog::testing {
namespace {

// n characters that show where each one went: A..Z, a..z, 0..9, again.
std::string pattern(std::size_t n) {
    // The cycle is 62 characters long, which does not divide 80, so the rows of a wrapped text
    // differ from each other: the second row of a long text starts at index 80, which is 18 in the
    // cycle, an S.
    static const std::string cycle = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text.push_back(cycle[i % cycle.size()]);
    return text;
}

// A row as the picture shows it: text from column `column`.
std::string placed(int column, std::string_view text) {
    // Columns count from 1, so placed(71, ten) is 70 blanks and ten characters, exactly a full
    // row.
    return std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text);
}

// A screen position counted from 1. As an expected cursor the column may be 81: the row is full,
// and the move to the next row waits until something more is written.
struct Place {
    int row;
    int column;
};

struct FitCase {
    const char* name;
    Place start;
    std::string before;  // printed first with print text
    std::string text;
    bool line;  // print line instead of print text
    // Trailing blanks are cut, so an untouched row is the empty string.
    std::vector<std::string> rows_3_to_6;
    Place cursor;
};

// The room at column c is 81 - c cells. A text longer than that starts on the next row, so ten
// characters stay on the row from column 71 but not from 72. From column 1 nothing is gained by a
// line end, and a long text just wraps. In column 81 the room is 0: the empty text still fits,
// while "xy" moves down.
TEST(ConsoleWriting, FitRuleAndWrapping) {
    const std::string ten = pattern(10);
    const std::string hundred = pattern(100);
    // Three full rows and 60 characters, so from row 3 the cursor ends in row 6, column 61.
    const std::string long_text = pattern(300);
    const std::vector<FitCase> cases = {
        {"fits from column 1", {3, 1}, "", ten, false, {ten, "", "", ""}, {3, 11}},
        {"longer than the room: next row first", {3, 75}, "", ten, false, {"", ten, "", ""}, {4, 11}},
        {"exactly the room: cursor stays in column 81",
         {3, 71},
         "",
         ten,
         false,
         {placed(71, ten), "", "", ""},
         {3, 81}},
        {"one more than the room", {3, 72}, "", ten, false, {"", ten, "", ""}, {4, 11}},
        {"print line ending in column 80 goes one row down only",
         {3, 71},
         "",
         ten,
         true,
         {placed(71, ten), "", "", ""},
         {4, 1}},
        {"a text after column 80 starts on the next row",
         {3, 71},
         ten,
         "xy",
         false,
         {placed(71, ten), "xy", "", ""},
         {4, 3}},
        {"the empty text fits in column 81", {3, 71}, ten, "", false, {placed(71, ten), "", "", ""}, {3, 81}},
        {"print line of the empty text in column 81",
         {3, 71},
         ten,
         "",
         true,
         {placed(71, ten), "", "", ""},
         {4, 1}},
        {"longer than a row from column 1 wraps after 80",
         {3, 1},
         "",
         hundred,
         false,
         {hundred.substr(0, 80), hundred.substr(80), "", ""},
         {4, 21}},
        {"longer than a row from column 5: line end, then wraps",
         {3, 5},
         "",
         hundred,
         false,
         {"", hundred.substr(0, 80), hundred.substr(80), ""},
         {5, 21}},
        {"two full rows as a print line",
         {3, 1},
         "",
         pattern(160),
         true,
         {pattern(80), pattern(160).substr(80), "", ""},
         {5, 1}},
        {"over 255 characters from column 1: no line end first",
         {3, 1},
         "",
         long_text,
         false,
         {long_text.substr(0, 80), long_text.substr(80, 80), long_text.substr(160, 80),
          long_text.substr(240)},
         {6, 61}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        t.con.move_cursor(static_cast<float>(c.start.row), static_cast<float>(c.start.column));
        // Printed in a call of its own, because the fit rule looks at one text at a time: ten
        // characters from column 71 first bring the cursor to column 81, and only then does the
        // text under test meet it there.
        t.con.print_text(c.before);
        if (c.line) {
            t.con.print_line(c.text);
        } else {
            t.con.print_text(c.text);
        }
        std::string expected;
        for (const std::string& r : c.rows_3_to_6) expected += r + '\n';
        EXPECT_EQ(drawing(t.con.frame(), 3, 1, 6, 80), expected);
        // The 2 rows above and the 19 below the expected ones must be blank, which makes 21 bare
        // line feeds.
        EXPECT_EQ(drawing(t.con.frame(), 1, 1, 2, 80) + drawing(t.con.frame(), 7, 1, 25, 80),
                  std::string(21, '\n'));
        EXPECT_EQ(t.con.cursor_row(), c.cursor.row);
        EXPECT_EQ(t.con.cursor_column(), c.cursor.column);
    }
}

// Every row r holds "Rnn" from column 1, so a scroll shows.
void label_rows(screenkit::Console& con) {
    for (int r = 1; r <= terminal::kRows; ++r) {
        con.move_cursor(static_cast<float>(r), 1);
        // Printed without a line end, because one on row 25 would scroll the labels just written.
        // The added zero keeps each label three characters long.
        con.print_text((r < 10 ? "R0" : "R") + std::to_string(r));
    }
}

struct LineEndCase {
    const char* name;
    Place start;
    std::string text;
    bool line;
    // True when rows 1..24 are expected to move up by one row.
    bool scrolls;
    std::vector<std::string> rows_22_to_25;
    Place cursor;
};

TEST(ConsoleWriting, LineEndsOnTheLastRows) {
    // One character more than a row: the last one wraps alone, and the cursor ends in column 2.
    const std::string row_and_one = pattern(81);
    // For the cases that write into column 80 of row 24, placed() gives 79 blanks and the x, and
    // replace() swaps the first three blanks for the label without changing the length.
    const std::vector<LineEndCase> cases = {
        {"print line on row 23 moves down",
         {23, 5},
         "x",
         true,
         false,
         {"R22", "R23 x", "R24", "R25"},
         {24, 1}},
        {"print line on row 24 scrolls rows 1..24",
         {24, 5},
         "x",
         true,
         true,
         {"R23", "R24 x", "", "R25"},
         {24, 1}},
        {"print line on row 25 scrolls rows 1..24, row 25 stays",
         {25, 5},
         "x",
         true,
         true,
         {"R23", "R24", "", "R25 x"},
         {24, 1}},
        {"a character into column 80 of row 24 does not scroll yet",
         {24, 80},
         "x",
         false,
         false,
         {"R22", "R23", placed(80, "x").replace(0, 3, "R24"), "R25"},
         {24, 81}},
        {"print line ending in column 80 of row 24 scrolls once",
         {24, 80},
         "x",
         true,
         true,
         {"R23", placed(80, "x").replace(0, 3, "R24"), "", "R25"},
         {24, 1}},
        {"a text wrapping on row 24 scrolls",
         {24, 1},
         row_and_one,
         false,
         true,
         {"R23", row_and_one.substr(0, 80), row_and_one.substr(80), "R25"},
         {24, 2}},
        {"a text wrapping on row 25 scrolls rows 1..24 and goes on in row 24",
         {25, 1},
         row_and_one,
         false,
         true,
         {"R23", "R24", row_and_one.substr(80), row_and_one.substr(0, 80)},
         {24, 2}},
        {"line feed on row 25", {25, 5}, "\n", false, true, {"R23", "R24", "", "R25"}, {24, 1}},
    };
    for (const LineEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        label_rows(t.con);
        // The colours change only after the labels are written, so the cells a scroll brings in
        // can be told from the older ones.
        t.con.set_colours(14, 3);
        t.con.move_cursor(static_cast<float>(c.start.row), static_cast<float>(c.start.column));
        if (c.line) {
            t.con.print_line(c.text);
        } else {
            t.con.print_text(c.text);
        }
        const terminal::Frame& f = t.con.frame();
        // R02 in row 1 means exactly one scroll; a second one would bring R03 there.
        EXPECT_EQ(row(f, 1).substr(0, 3), c.scrolls ? "R02" : "R01");
        std::string expected;
        for (const std::string& r : c.rows_22_to_25) expected += r + '\n';
        EXPECT_EQ(drawing(f, 22, 1, 25, 80), expected);
        EXPECT_EQ(t.con.cursor_row(), c.cursor.row);
        EXPECT_EQ(t.con.cursor_column(), c.cursor.column);
        if (c.scrolls) {
            // The row brought in is blank in the current colours; row 25
            // keeps its own.
            const int written = c.rows_22_to_25[2].empty() ? 0 : 1;
            // Index 2 is row 24. When a text has wrapped onto it, its last character stands in
            // column 1 and the blank cells start at column 2.
            for (int col = 1 + written; col <= 80; ++col) {
                EXPECT_EQ(attribute(f, 24, col), attribute_of(14, 3)) << "column " << col;
            }
            // The text that starts on row 25 replaces the label there and brings the new colours
            // with it, so the old ones are checked only where the label is still in place.
            if (c.rows_22_to_25[3].starts_with("R25")) {
                EXPECT_EQ(attribute(f, 25, 1), attribute_of(7, 0));
            }
        }
    }
}

struct ControlCase {
    const char* name;
    Place start;
    std::string text;
    std::vector<std::string> rows_1_to_5;  // columns 1..20
    std::string row_24;                    // columns 1..20
    Place cursor;
    int bells;
};

// Each text is printed over a field of dots, so that the cells it writes, blanks and steps over
// can be told apart. With 9 after an A in column 4, columns 5 to 8 turn blank and B lands in
// column 9. With 28 the cursor skips column 5, whose dot survives, and B lands in 6.
TEST(ConsoleWriting, ControlCharacters) {
    const std::string dots(20, '.');
    // A blanked row is expected as the empty string, since drawing() cuts trailing blanks.
    const std::string blank;
    // Texts such as "A\x1c" "B" are written as two literals because B is a hex digit and would
    // otherwise become part of the escape.
    const std::vector<ControlCase> cases = {
        {"7 sounds the speaker and takes no cell",
         {3, 4},
         "A\aB",
         {dots, dots, "...AB...............", dots, dots},
         dots,
         {3, 6},
         1},
        {"9 advances with blanks to column 9",
         {3, 4},
         "A\tB",
         {dots, dots, "...A    B...........", dots, dots},
         dots,
         {3, 10},
         0},
        {"9 in column 9 advances to column 17",
         {3, 9},
         "\tB",
         {dots, dots, "........        B...", dots, dots},
         dots,
         {3, 18},
         0},
        {"9 in column 1 blanks columns 1..8",
         {3, 1},
         "\tB",
         {dots, dots, "        B...........", dots, dots},
         dots,
         {3, 10},
         0},
        {"10 ends the line",
         {3, 4},
         "A\nB",
         {dots, dots, "...A................", "B...................", dots},
         dots,
         {4, 2},
         0},
        {"13 ends the line",
         {3, 4},
         "A\rB",
         {dots, dots, "...A................", "B...................", dots},
         dots,
         {4, 2},
         0},
        {"11 goes to row 1, column 1",
         {3, 4},
         "A\vB",
         {"B...................", dots, "...A................", dots, dots},
         dots,
         {1, 2},
         0},
        {"12 blanks rows 1..24 and goes to row 1, column 1",
         {3, 4},
         "A\fB",
         {"B", blank, blank, blank, blank},
         blank,
         {1, 2},
         0},
        {"28 moves right",
         {3, 4},
         "A\x1c"
         "B",
         {dots, dots, "...A.B..............", dots, dots},
         dots,
         {3, 7},
         0},
        {"29 moves left",
         {3, 4},
         "AB\x1d"
         "C",
         {dots, dots, "...AC...............", dots, dots},
         dots,
         {3, 6},
         0},
        {"30 moves up",
         {3, 4},
         "A\x1e"
         "B",
         {dots, "....B...............", "...A................", dots, dots},
         dots,
         {2, 6},
         0},
        {"31 moves down",
         {3, 4},
         "A\x1f"
         "B",
         {dots, dots, "...A................", "....B...............", dots},
         dots,
         {4, 6},
         0},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        // All 25 rows are filled, so that 12 has something to remove down to row 24 and something
        // to leave on row 25.
        for (int r = 1; r <= terminal::kRows; ++r) {
            t.con.move_cursor(static_cast<float>(r), 1);
            t.con.print_text(dots);
        }
        t.con.move_cursor(static_cast<float>(c.start.row), static_cast<float>(c.start.column));
        t.con.print_text(c.text);
        const terminal::Frame& f = t.con.frame();
        std::string expected;
        for (const std::string& r : c.rows_1_to_5) expected += r + '\n';
        EXPECT_EQ(drawing(f, 1, 1, 5, 20), expected);
        EXPECT_EQ(drawing(f, 24, 1, 24, 20), c.row_24 + '\n');
        EXPECT_EQ(drawing(f, 25, 1, 25, 20), dots + '\n') << "row 25 is never blanked";
        EXPECT_EQ(t.con.cursor_row(), c.cursor.row);
        EXPECT_EQ(t.con.cursor_column(), c.cursor.column);
        EXPECT_EQ(t.sink.bells, c.bells);
    }
}

TEST(ConsoleWriting, EveryOtherCodeIsShownAsItsGlyph) {
    std::string shown;
    for (int code = 0; code <= 255; ++code) {
        // Code 7, the five codes 9 to 13 and the four codes 28 to 31 act as controls. That makes
        // 10, so 246 of the 256 codes remain to be shown.
        const bool control = code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
        if (!control) shown.push_back(static_cast<char>(code));
    }
    ASSERT_EQ(shown.size(), 246u);
    TestConsole t;
    // From column 1 the long text starts where it is put; from a later column it would begin with
    // a line end. Its 246 characters fill three rows and six cells of the fourth, which leaves the
    // cursor in column 7.
    t.con.move_cursor(1, 1);
    t.con.print_text(shown);
    std::string on_screen;
    for (int r = 1; r <= 4; ++r) on_screen += row(t.con.frame(), r);
    // The cut drops the blank rest of row 4.
    EXPECT_EQ(on_screen.substr(0, shown.size()), shown);
    EXPECT_EQ(t.con.cursor_row(), 4);
    EXPECT_EQ(t.con.cursor_column(), 7);
}

// Every code at every place of texts up to 24 characters long, among
// characters that are no control: eight at a time and the bytes after them.
TEST(ConsoleWriting, AControlCharacterIsFoundWhereverItStands) {
    for (int code = 0; code <= 255; ++code) {
        const bool control = code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
        for (std::size_t length = 1; length <= 24; ++length) {
            for (std::size_t place = 0; place < length; ++place) {
                // The filler changes to y when x itself is the code under test, so the byte at
                // place always differs from its neighbours.
                std::string text(length, code == 'x' ? 'y' : 'x');
                text[place] = static_cast<char>(code);
                // A fatal check, so that one wrong code stops the test and does not repeat its
                // message for up to 300 combinations of length and place.
                ASSERT_EQ(screenkit::holds_control(text), control)
                    << code << " at " << place << " of " << length;
            }
        }
    }
    EXPECT_FALSE(screenkit::holds_control(""));
    // 27 stands directly below the range 28 to 31 and is shown as a glyph. Forty of them check
    // that edge over several groups of eight.
    EXPECT_FALSE(screenkit::holds_control(std::string(40, '\x1b')));
}

struct NumberCase {
    Place start;
    float value;
    std::string row_3;  // columns 71..80
    std::string row_4;  // columns 1..10
    Place cursor;
};

// Print number writes the number text and one blank, then ends the line; the
// fit rule counts the blank.
TEST(ConsoleWriting, PrintNumber) {
    // A number that is not negative has a blank in place of the sign, so 12 needs four cells with
    // the blank after it. From column 77 these end exactly in column 80, and the line end goes
    // down one row only. From 78 there is room for three, so the number moves to row 4 and the
    // cursor ends on row 5.
    const std::vector<NumberCase> cases = {
        {{3, 71}, 1, " 1 .......", "..........", {4, 1}},
        {{3, 71}, -1, "-1 .......", "..........", {4, 1}},
        {{3, 71}, 2.25f, " 2.25 ....", "..........", {4, 1}},
        {{3, 77}, 12, "...... 12 ", "..........", {4, 1}},
        {{3, 78}, 12, "..........", " 12 ......", {5, 1}},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.value) + " from column " + std::to_string(c.start.column));
        TestConsole t;
        for (int r = 3; r <= 4; ++r) {
            t.con.move_cursor(static_cast<float>(r), 1);
            // Eighty dots from column 1 fill the row without starting the next one, and they show
            // which cells the number and its blanks replace.
            t.con.print_text(std::string(80, '.'));
        }
        t.con.move_cursor(static_cast<float>(c.start.row), static_cast<float>(c.start.column));
        t.con.print_number(c.value);
        EXPECT_EQ(cells(t.con.frame(), 3, 71, 80), c.row_3);
        EXPECT_EQ(cells(t.con.frame(), 4, 1, 10), c.row_4);
        EXPECT_EQ(t.con.cursor_row(), c.cursor.row);
        EXPECT_EQ(t.con.cursor_column(), c.cursor.column);
    }
}

}  // namespace
}  // namespace tollog::testing
