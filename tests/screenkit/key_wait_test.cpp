#include "screenkit/key_wait.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenkit/framed_box.hpp"
#include "support/screen_picture.hpp"
#include "support/screen_text.hpp"
#include "support/test_console.hpp"

namespace tollog::testing {
namespace {

std::string times(std::string_view text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A blue screen with the monthly screens' box (rows 6..21, columns 16..69).
void paint_operation_screen(screenkit::Console& con) {
    con.set_colours(15, 1);
    con.clear_screen();
    screenkit::paint_framed_box(con, {2, 6, 16, 21, 70, 15, 6, 2});
}

// The prompt stands in columns 27..51 of the given row, over the box's
// bottom border, in blinking bright white on red.
TEST(KeyWaitPrompt, OnTheBottomRowOfABox) {
    TestConsole t({"x"});
    paint_operation_screen(t.con);
    const float row = 21;
    screenkit::key_wait_prompt(t.con, row);
    const terminal::Frame& f = t.con.frame();
    EXPECT_EQ(drawing(f, 20, 1, 22, 80),
              lines({"               │" + spaces(52) + "│",
                     "               ╘" + times("═", 10) + "Press Any Key to Continue" + times("═", 17) + "╛",
                     ""}));
    EXPECT_EQ(colours(f, {{'.', 15, 1}, {'b', 15, 6}, {'p', 31, 4}, {'s', 8, 0}}, 21, 1, 22, 80),
              lines({std::string(15, '.') + std::string(11, 'b') + std::string(25, 'p') +
                         std::string(18, 'b') + "ss" + std::string(9, '.'),
                     std::string(16, '.') + std::string(55, 's') + std::string(9, '.')}));
    EXPECT_EQ(t.con.attribute(), attribute_of(31, 4)) << "the prompt's colours stay current";
    EXPECT_EQ(t.con.cursor_row(), 22);
    EXPECT_EQ(t.con.cursor_column(), 1);
}

struct WaitCase {
    const char* name;
    std::vector<std::string> typed;
    std::vector<std::string> left_over;
};

// One key ends the wait, taken whole; a key typed before the prompt ends it
// at once, and keys typed after it stay for the next poll.
TEST(KeyWaitPrompt, TakesOneWholeKey) {
    const std::vector<WaitCase> cases = {
        {"a letter", {"x"}, {}},
        {"F1 is taken whole", {key::f(1), key::enter}, {key::enter}},
        {"Down is taken whole", {key::down, "a"}, {"a"}},
        {"Enter", {key::enter, key::down}, {key::down}},
        {"typed ahead: the first key ends the wait", {"a", "b", "c"}, {"b", "c"}},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t(c.typed);
        screenkit::key_wait_prompt(t.con, 22);
        EXPECT_EQ(t.keys.polls(), 1) << "a waiting key ends the wait at the first poll";
        EXPECT_EQ(t.sink.flushes, 1) << "the prompt is on the screen before the wait";
        std::vector<std::string> left;
        for (std::string k = t.con.poll_key(); !k.empty(); k = t.con.poll_key()) left.push_back(k);
        EXPECT_EQ(left, c.left_over);
    }
}

// The notice over the monthly screens' box: the red frame of dark shades
// over rows 3..9 and columns 3..73, its three lines, the prompt in its
// bottom border, and the shadow keeping what it covers.
TEST(ErrorNotice, CellsAndColoursOverAnotherBox) {
    TestConsole t({"x"});
    paint_operation_screen(t.con);
    screenkit::error_notice(t.con);
    const terminal::Frame& f = t.con.frame();

    const std::string side = "  ▓" + spaces(69) + "▓";
    EXPECT_EQ(drawing(f, 2, 1, 11, 80),
              lines({
                  "",
                  "  " + times("▓", 71),
                  side,
                  "  ▓  An error as occured that I can not handle. Make sure that you      ▓",
                  "  ▓  have followed directions correctly." + spaces(32) + "▓",
                  "  ▓  Press any key and I will return to prg. so you can try again       ▓",
                  side,
                  "  " + times("▓", 24) + "Press Any Key to Continue" + times("▓", 22),
                  "               │" + spaces(52) + "│",
                  "               │" + spaces(52) + "│",
              }));
    // n the notice in blinking bright white on red, t its text in bright
    // white on red, s shadow, r the box underneath, . blue
    const std::string right_of_shadow(5, '.');
    EXPECT_EQ(
        colours(f, {{'.', 15, 1}, {'n', 31, 4}, {'t', 15, 4}, {'s', 8, 0}, {'r', 15, 6}}, 2, 1, 11, 80),
        lines({
            std::string(80, '.'),
            ".." + std::string(71, 'n') + ".." + right_of_shadow,
            ".." + std::string(71, 'n') + "ss" + right_of_shadow,
            ".." + std::string(3, 'n') + std::string(61, 't') + std::string(7, 'n') + "ss" + right_of_shadow,
            ".." + std::string(3, 'n') + std::string(36, 't') + std::string(32, 'n') + "ss" + right_of_shadow,
            ".." + std::string(3, 'n') + std::string(60, 't') + std::string(8, 'n') + "ss" + right_of_shadow,
            ".." + std::string(71, 'n') + "ss" + right_of_shadow,
            ".." + std::string(71, 'n') + "ss" + right_of_shadow,
            "..." + std::string(72, 's') + right_of_shadow,
            std::string(15, '.') + std::string(54, 'r') + "ss" + std::string(9, '.'),
        }));
    EXPECT_EQ(t.keys.pending(), 0u);
    EXPECT_EQ(t.con.attribute(), attribute_of(31, 4));
    EXPECT_EQ(t.con.cursor_row(), 10);
    EXPECT_EQ(t.con.cursor_column(), 1);
}

}  // namespace
}  // namespace tollog::testing
