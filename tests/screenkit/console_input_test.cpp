/*
 * Runs screenkit::console_input on scripted keys and checks the text returned, the beeps, the
 * cursor shape, the whole screen and the way Ctrl+C ends the program. script() turns typed text
 * and special keys into single keys, and Screen joins them to a console on which input() makes one
 * entry. A script that ends in Enter lets the entry return; one without it runs until the keyboard
 * throws ScriptExhausted, which leaves the screen as it is in mid-entry for the checks.
 */
#include "screenkit/console_input.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "screenkit/console.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_keyboard.hpp"
#include "terminal/process/program_exit.hpp"

namespace tollog::testing {
namespace {

using terminal::CursorShape;

// Keys from parts: an extended key (code 0 first) is one key, any other part
// is typed one key per character.
std::vector<std::string> script(std::initializer_list<std::string> parts) {
    std::vector<std::string> keys;
    for (const std::string& part : parts) {
        // An extended key has a second character after its code 0 and must stay whole. The empty
        // check matters too: part[0] of an empty string reads as '\0', so an empty part would
        // otherwise become a key.
        if (!part.empty() && part[0] == '\0') {
            keys.push_back(part);
        } else {
            for (char c : part) keys.emplace_back(1, c);
        }
    }
    return keys;
}

// Characters that show where each one went: "0123456789" over and over.
std::string counting(std::size_t length) {
    std::string text;
    // The digit is the index modulo 10: counting(12) is "012345678901", so a lost or shifted
    // character shows in the echo.
    for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('0' + i % 10));
    return text;
}

// The pause argument for entries in which no Ctrl+C is typed; the Ctrl+C test passes its own.
void never_pause() {}

// One console with its keyboard and sink. Members are built in declaration order, so sink and keys
// have to stay above con, which is constructed from them.
struct Screen {
    explicit Screen(std::vector<std::string> typed = {}) : keys(std::move(typed)) {}

    std::string input() { return screenkit::console_input(con, never_pause); }

    // Runs console input until the script is used up, for a look at the
    // screen in the middle of an entry.
    void type_until_exhausted() {
        // The exception is the expected end and is swallowed, since con keeps its frame for the
        // checks; a normal return means that some key finished the entry and fails the test.
        try {
            input();
            ADD_FAILURE() << "the entry ended before the script did";
        } catch (const ScriptExhausted&) {
        }
    }

    NullSink sink;
    ScriptedKeyboard keys;
    screenkit::Console con{sink, keys};
};

struct KeyCase {
    const char* what;
    std::vector<std::string> keys;  // Enter is added
    std::string result;
    int bells = 0;
};

TEST(ConsoleInput, KeyScriptsGiveTheirTexts) {
    const std::string full(255, 'x');
    // Tab counts positions in the raw entry, opening quote included: a quote and "ab" are 3
    // characters, so Tab adds 5 blanks to reach 8, while a quote and "abcdefg" are 8 and get 8
    // more. The quote keeps blanks from being trimmed and is not part of the result. After 250
    // characters the next multiple of 8 is 256, over the limit of 255, so the whole Tab is refused
    // with one beep. In the unknown-keys case the five keys between a and b beep once each.
    const std::vector<KeyCase> cases = {
        {"Enter alone", script({}), ""},
        {"blanks around 03", script({"  03  "}), "03"},
        {"quoted with blanks", script({"\" a, b  \""}), " a, b  "},
        {"code page 437 characters", script({"\x81\xe1"}), "\x81\xe1"},

        {"Backspace removes left of the cursor", script({"abc", key::left, key::backspace}), "ac"},
        {"Backspace at the start removes the character at the cursor",
         script({"abc", key::home, key::backspace, key::backspace}), "c"},
        {"Backspace on nothing", script({key::backspace, "a"}), "a"},
        {"Del removes at the cursor", script({"abc", key::home, key::del}), "bc"},
        {"Del at the end removes nothing", script({"abc", key::del}), "abc"},
        {"Esc erases everything", script({"abc", key::left, key::esc, "x"}), "x"},

        {"overwrite after Left", script({"abc", key::left, key::left, "X"}), "aXc"},
        {"Left stops at the start", script({"abc", key::home, key::left, "X"}), "Xbc"},
        {"Right stops at the end", script({"ab", key::right, "c"}), "abc"},
        {"Home and End", script({"abc", key::home, "X", key::end, "Y"}), "XbcY"},
        {"Ctrl+End removes to the end",
         script({"abcdef", key::home, key::right, key::right, key::ctrl_end, "X"}), "abX"},

        {"Ctrl+Left to the start of the word", script({"one two three", key::ctrl_left, "X"}),
         "one two Xhree"},
        {"Ctrl+Left over blanks to the word before", script({"\"one two  ", key::ctrl_left, "X"}),
         "one Xwo  "},
        {"Ctrl+Left twice", script({"one two three", key::ctrl_left, key::ctrl_left, "X"}), "one Xwo three"},
        {"Ctrl+Right to the next word", script({"one  two", key::home, key::ctrl_right, "X"}), "one  Xwo"},
        {"Ctrl+Right from blanks", script({"a   b", key::home, key::right, key::ctrl_right, "X"}), "a   X"},
        {"Ctrl+Right past the last word",
         script({"one two", key::home, key::ctrl_right, key::ctrl_right, "X"}), "one twoX"},

        {"Ins inserts", script({"ad", key::left, key::ins, "bc"}), "abcd"},
        {"Ins twice overwrites again", script({"ad", key::left, key::ins, key::ins, "b"}), "ab"},
        {"Left ends insert mode", script({"abc", key::home, key::ins, "X", key::left, "Y"}), "Yabc"},
        {"Backspace keeps insert mode", script({"abcd", key::left, key::ins, key::backspace, "X"}), "abXd"},
        {"Del keeps insert mode", script({"abc", key::home, key::ins, key::del, "X"}), "Xbc"},

        {"Tab to the next multiple of 8", script({"\"ab", key::tab, "c"}), "ab     c"},
        {"Tab at a multiple of 8 gives 8 blanks", script({"\"abcdefg", key::tab, "c"}), "abcdefg        c"},
        {"Tab overwrites", script({"\"abcdefghij", key::home, key::right, key::tab}), "       hij"},
        {"Tab inserts", script({"\"ab", key::home, key::right, key::ins, key::tab}), "       ab"},

        {"F1..F12 are ignored", script({"a", key::f(1), key::f(10), key::f(11), key::f(12), "b"}), "ab"},
        {"unknown keys beep and change nothing",
         script({"a", key::up, "\x01", "\x7f", "\n", key::extended(84), "b"}), "ab", 5},

        {"255 characters", script({full}), full},
        {"the 256th character beeps", script({full, "y"}), full, 1},
        {"inserting into a full entry beeps", script({full, key::home, key::ins, "y"}), full, 1},
        {"overwriting in a full entry is fine", script({full, key::home, "y"}), "y" + full.substr(1)},
        {"Tab past 255 beeps and adds nothing", script({std::string(250, 'x'), key::tab}),
         std::string(250, 'x'), 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen(c.keys);
        screen.keys.type(key::enter);
        EXPECT_EQ(screen.input(), c.result);
        EXPECT_EQ(screen.sink.bells, c.bells);
        EXPECT_EQ(screen.keys.pending(), 0u);
    }
}

// A script and the cursor shape it leaves in mid-entry: half block while insert mode is on,
// underline otherwise.
struct ShapeCase {
    const char* what;
    std::vector<std::string> keys;
    CursorShape shape;
};

TEST(ConsoleInput, InsertModeShowsAndWhatEndsIt) {
    const CursorShape underline = CursorShape::Underline;
    const CursorShape half_block = CursorShape::HalfBlock;
    // In the last case the comma outside quotes makes Enter refuse "1,2" and a second entry
    // begins, so the script still runs out in mid-entry; insert mode does not carry over.
    const std::vector<ShapeCase> cases = {
        {"start", script({"ab"}), underline},
        {"Ins", script({"ab", key::ins}), half_block},
        {"Ins twice", script({"ab", key::ins, key::ins}), underline},
        {"typing", script({"ab", key::ins, "c"}), half_block},
        {"Backspace", script({"ab", key::ins, key::backspace}), half_block},
        {"Del", script({"ab", key::home, key::ins, key::del}), half_block},
        {"Tab", script({"ab", key::ins, key::tab}), half_block},
        {"F1", script({"ab", key::ins, key::f(1)}), half_block},
        {"Left", script({"ab", key::ins, key::left}), underline},
        {"Right", script({"ab", key::ins, key::right}), underline},
        {"Home", script({"ab", key::ins, key::home}), underline},
        {"End", script({"ab", key::ins, key::end}), underline},
        {"Ctrl+Left", script({"ab", key::ins, key::ctrl_left}), underline},
        {"Ctrl+Right", script({"ab", key::ins, key::ctrl_right}), underline},
        {"Esc", script({"ab", key::ins, key::esc}), underline},
        {"Ctrl+End", script({"ab", key::ins, key::ctrl_end}), underline},
        {"a new entry after Redo from start", script({"1,2", key::ins, key::enter}), underline},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen(c.keys);
        // The shape has to be read before the entry ends, since a finished entry leaves the cursor
        // hidden.
        screen.type_until_exhausted();
        EXPECT_EQ(screen.con.frame().cursor_shape, c.shape);
    }
}

TEST(ConsoleInput, PromptAndEchoStartAtTheCursorInTheCurrentColours) {
    Screen typing(script({"0"}));
    typing.con.set_colours(14, 1);
    typing.con.move_cursor(11, 50);
    typing.type_until_exhausted();
    const terminal::Frame& frame = typing.con.frame();
    EXPECT_EQ(cells(frame, 11, 49, 54), " ? 0  ");
    for (int c = 50; c <= 52; ++c) EXPECT_EQ(attribute(frame, 11, c), attribute_of(14, 1)) << c;
    EXPECT_EQ(frame.cursor_row, 11);
    EXPECT_EQ(frame.cursor_column, 53);

    Screen done(script({"03", key::enter}));
    done.con.move_cursor(11, 50);
    EXPECT_EQ(done.input(), "03");
    EXPECT_EQ(cells(done.con.frame(), 11, 50, 53), "? 03");
    EXPECT_EQ(done.con.cursor_row(), 12);
    EXPECT_EQ(done.con.cursor_column(), 1);
    EXPECT_EQ(done.con.frame().cursor_shape, CursorShape::Hidden);
}

TEST(ConsoleInput, RefusedEntryIsAskedForAgainBelowRedoFromStart) {
    Screen screen(script({"1,2", key::enter, "5", key::enter}));
    // The text on row 12 is a witness. Enter ends the entry on row 11, yet the message appears on
    // row 13, so row 12 must be passed over without being cleared. The new prompt follows on row
    // 14, at column 1 and not at 50.
    screen.con.move_cursor(12, 1);
    screen.con.print_text("left as it was");
    screen.con.move_cursor(11, 50);
    EXPECT_EQ(screen.input(), "5");
    const terminal::Frame& frame = screen.con.frame();
    EXPECT_EQ(cells(frame, 11, 50, 55), "? 1,2 ");
    EXPECT_EQ(row(frame, 12).substr(0, 15), "left as it was ");
    EXPECT_EQ(row(frame, 13).substr(0, 16), "Redo from start ");
    EXPECT_EQ(row(frame, 14).substr(0, 4), "? 5 ");
    EXPECT_EQ(screen.con.cursor_row(), 15);
    EXPECT_EQ(screen.con.cursor_column(), 1);
}

struct Line {
    int row;
    std::string text;  // from column 1, trailing blanks cut
};

// One entry on a prepared screen. The expected cursor column is the visible one, which is 80 while
// the cursor waits in column 81.
struct EchoCase {
    const char* what;
    int row, column;  // where the cursor stands when console input starts
    std::vector<std::string> keys;
    std::vector<Line> shown;        // every row that is not blank afterwards
    int cursor_row, cursor_column;  // the visible cursor afterwards
};

// Row numbers start at 1, hence row - 1 as the index; a row outside 1 to kRows would index outside
// the vector. Rows not listed stay empty, so the picture also demands that they are blank.
std::string expected_picture(const std::vector<Line>& lines) {
    std::vector<std::string> rows(terminal::kRows);
    for (const Line& line : lines) rows[static_cast<std::size_t>(line.row - 1)] = line.text;
    std::string text;
    for (const std::string& r : rows) text += r + '\n';
    return text;
}

// The screen as a whole after the keys: the echo wraps and scrolls like
// printed text, rewrites only its own cells, and the visible cursor stands
// where the next character goes. Rows 1, 12 and 25 hold text beforehand.
TEST(ConsoleInput, EchoOfLongEntriesWrapsAndScrolls) {
    const std::string s20 = "abcdefghijklmnopqrst";
    const std::string s78 = counting(78);
    const std::string s100 = counting(100);
    const std::string s255 = counting(255);
    // Blanks for columns 1 to 69. A prompt at column 70 takes two cells and leaves nine in its
    // row, so "abcdefghi" stays there and "jklmnopqrst" wraps.
    const std::string pad69(69, ' ');
    const std::string pad78(78, ' ');
    // Markers that make scrolling visible. Rows 1 to 24 scroll and row 25 stays, so "middle" ends
    // on row 12 minus the number of scrolls, and "top" is gone after the first.
    const Line top{1, "top"}, middle{12, "middle"}, bottom{25, "bottom"};
    // From row 24, column 1, 255 characters need 2 + 255 = 257 cells, three full rows and 17 more,
    // so three scrolls put "middle" on row 9 and the cursor in column 18. From column 79 the
    // prompt uses up its row and 255 = 3 * 80 + 15, which makes four scrolls and column 16. From
    // row 25 the entry fills that row, scrolls the rows above once and goes on in row 24, where 90
    // - 78 = 12 characters leave the cursor in column 13.
    const std::vector<EchoCase> cases = {
        {"wraps at column 80",
         2,
         70,
         script({s20}),
         {top, {2, pad69 + "? abcdefghi"}, {3, "jklmnopqrst"}, middle, bottom},
         3,
         12},
        {"Home goes back to the first row",
         2,
         70,
         script({s20, key::home}),
         {top, {2, pad69 + "? abcdefghi"}, {3, "jklmnopqrst"}, middle, bottom},
         2,
         72},
        {"Del pulls the next row back",
         2,
         70,
         script({s20, key::home, key::del}),
         {top, {2, pad69 + "? bcdefghij"}, {3, "klmnopqrst"}, middle, bottom},
         2,
         72},
        {"insert pushes onto the next row",
         2,
         70,
         script({s20, key::home, key::ins, "X"}),
         {top, {2, pad69 + "? Xabcdefgh"}, {3, "ijklmnopqrst"}, middle, bottom},
         2,
         73},
        {"a row emptied stays the entry's",
         2,
         70,
         script({s20, std::string(11, '\b')}),
         {top, {2, pad69 + "? abcdefghi"}, middle, bottom},
         3,
         1},
        {"Enter from the middle ends the line below the last row",
         2,
         70,
         script({s20, key::home, key::enter}),
         {top, {2, pad69 + "? abcdefghi"}, {3, "jklmnopqrst"}, middle, bottom},
         4,
         1},

        {"a prompt ending in column 80 waits in column 81",
         5,
         79,
         script({}),
         {top, {5, pad78 + "?"}, middle, bottom},
         5,
         80},
        {"then the first character goes to the next row",
         5,
         79,
         script({"ab"}),
         {top, {5, pad78 + "?"}, {6, "ab"}, middle, bottom},
         6,
         3},
        {"a full row leaves the cursor in column 81",
         5,
         1,
         script({s78}),
         {top, {5, "? " + s78}, middle, bottom},
         5,
         80},
        {"and Enter then ends only that row",
         5,
         1,
         script({s78, key::enter}),
         {top, {5, "? " + s78}, middle, bottom},
         6,
         1},
        {"Left and Right keep to column 81",
         5,
         1,
         script({s78, key::left, key::right}),
         {top, {5, "? " + s78}, middle, bottom},
         5,
         80},

        {"row 24 scrolls",
         24,
         1,
         script({s100}),
         {{11, "middle"}, {23, "? " + s78}, {24, s100.substr(78)}, bottom},
         24,
         23},
        {"and the cursor follows the scrolled rows",
         24,
         1,
         script({s100, key::home, "X"}),
         {{11, "middle"}, {23, "? X" + s100.substr(1, 77)}, {24, s100.substr(78)}, bottom},
         23,
         4},
        {"Enter on row 24 scrolls again",
         24,
         1,
         script({s100, key::enter}),
         {{10, "middle"}, {22, "? " + s78}, {23, s100.substr(78)}, bottom},
         24,
         1},
        {"row 25 goes on to row 24",
         25,
         1,
         script({counting(90)}),
         {{11, "middle"}, {24, counting(90).substr(78)}, {25, "? " + s78}},
         24,
         13},
        {"and row 25 stays put when the rows above scroll",
         25,
         1,
         script({counting(90), key::home, key::del, key::enter}),
         {{10, "middle"}, {23, counting(90).substr(79)}, {25, "? " + counting(90).substr(1, 78)}},
         24,
         1},
        {"255 characters from row 24",
         24,
         1,
         script({s255}),
         {{9, "middle"},
          {21, "? " + s255.substr(0, 78)},
          {22, s255.substr(78, 80)},
          {23, s255.substr(158, 80)},
          {24, s255.substr(238)},
          bottom},
         24,
         18},
        {"255 characters from row 24, column 79",
         24,
         79,
         script({s255}),
         {{8, "middle"},
          {20, pad78 + "?"},
          {21, s255.substr(0, 80)},
          {22, s255.substr(80, 80)},
          {23, s255.substr(160, 80)},
          {24, s255.substr(240)},
          bottom},
         24,
         16},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen(c.keys);
        for (const Line& line : {top, middle, bottom}) {
            screen.con.move_cursor(static_cast<float>(line.row), 1);
            screen.con.print_text(line.text);
        }
        screen.con.move_cursor(static_cast<float>(c.row), static_cast<float>(c.column));
        try {
            // Some scripts end with Enter and return, others run out; both are expected here,
            // unlike in type_until_exhausted.
            screen.input();
        } catch (const ScriptExhausted&) {
        }
        EXPECT_EQ(picture(screen.con.frame()), expected_picture(c.shown));
        EXPECT_EQ(screen.con.frame().cursor_row, c.cursor_row);
        EXPECT_EQ(screen.con.frame().cursor_column, c.cursor_column);
    }
}

// A break keyboard types one more key once it has been emptied twice: the
// key the last wait of the break takes.
class BreakKeyboard : public ScriptedKeyboard {
public:
    using ScriptedKeyboard::ScriptedKeyboard;
    void discard_typed() override {
        // The base call comes first, or the new key would be thrown away with the rest. Comparing
        // with exactly 2 types the key once, however many discards follow.
        ScriptedKeyboard::discard_typed();
        if (++discards == 2) type("k");
    }
    int discards = 0;
};

TEST(ConsoleInput, CtrlCEndsTheProgramAfterItsMessages) {
    NullSink sink;
    // "cd" is typed ahead after Ctrl+C and has to be dropped, not taken as the answer to the
    // message.
    BreakKeyboard keys(script({"ab", "\x03", "cd"}));
    screenkit::Console con(sink, keys);
    con.move_cursor(11, 50);
    int pauses = 0;
    // Runs between the two discards, with the message already on the screen. What it types has to
    // be dropped by the second discard; if it answered the last wait instead, the "k" would still
    // be pending at the end.
    const auto pause = [&] {
        ++pauses;
        EXPECT_EQ(keys.discards, 1);
        EXPECT_EQ(row(con.frame(), 12).substr(0, 32), "Hit any key to return to system ");
        keys.type("typed during the pause");
    };
    // The end of the program arrives as a ProgramExit exception, so a return is a failure. con and
    // keys live outside the try block and can still be checked afterwards.
    try {
        screenkit::console_input(con, pause);
        ADD_FAILURE() << "console input returned";
    } catch (const terminal::ProgramExit& exit) {
        EXPECT_EQ(exit.status(), 0);
    }
    const terminal::Frame& frame = con.frame();
    // "*Break*" follows the typed "ab" directly, in columns 54 to 60, with no echo of the Ctrl+C
    // character between them.
    EXPECT_EQ(cells(frame, 11, 49, 62), " ? ab*Break*  ");
    EXPECT_EQ(row(frame, 12).substr(0, 32), "Hit any key to return to system ");
    EXPECT_EQ(frame.cursor_row, 13);
    EXPECT_EQ(frame.cursor_column, 1);
    EXPECT_EQ(frame.cursor_shape, CursorShape::Hidden);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(keys.discards, 2);
    EXPECT_EQ(keys.pending(), 0u);  // the one key after the pause was waited for
}

}  // namespace
}  // namespace tollog::testing
