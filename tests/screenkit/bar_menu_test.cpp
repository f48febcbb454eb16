/*
 * Drives screenkit::bar_menu with scripted keys and checks what it leaves behind: the choice, the
 * fields written back, and the cells and colours on the screen. A test takes the values of
 * main_menu_values, changes the fields it is about and runs the menu; the choice is then read from
 * the values and the bar's place from the frame by its colours. A script has to end in a key that
 * chooses an item, because the menu goes on polling until one does.
 */
#include "screenkit/bar_menu.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/failure_of.hpp"
#include "support/screen_picture.hpp"
#include "support/screen_text.hpp"
#include "support/test_console.hpp"

namespace tollog::testing {
namespace {

using screenkit::MenuValues;

// Index 0 is a blank filler, so item k has its text at index k. PositionsOffTheScreenFail relies
// on the size: an item count of 5 asks for index 5, one past the end.
const std::vector<std::string> kMainTexts = {
    "",
    " - Show total time this month........",
    " - Make a new monthly time log file..",
    " - Make a complete log listing.......",
    " - QUIT THIS PROGRAM.................",
};

std::vector<std::string> numbered_texts(int count) {
    std::vector<std::string> texts(1);
    for (int k = 1; k <= count; ++k) texts.push_back(" - item " + std::to_string(k));
    return texts;
}

// The main menu's values.
MenuValues main_menu_values(const std::vector<std::string>& texts) {
    // first_row 10 and row_step 2 put the four items on rows 10, 12, 14 and 16, from which the
    // expected bar rows follow.
    return {.item_texts = texts,
            .first_row = 10,
            .column = 22,
            .label_background = 6,
            .text_foreground = 15,
            .text_background = 1,
            .bar_background = 4,
            .item_count = 4,
            .choice = 0,
            .row_step = 2,
            .help_off = 0};
}

// Rows whose label is in the bar's colours (black on red).
std::vector<int> bar_rows(const terminal::Frame& frame, int column) {
    std::vector<int> rows;
    for (int r = 1; r <= terminal::kRows; ++r) {
        // Looks at the one cell in the given column. Collecting the rows instead of stopping at
        // the first makes a bar left behind on an old item show up as a second entry.
        if (attribute(frame, r, column) == attribute_of(0, 4)) rows.push_back(r);
    }
    return rows;
}

// A key script, the menu it runs on and the expected outcome. The defaults are the main menu's
// values, so a case names what differs from them.
struct MenuCase {
    const char* name;
    std::vector<std::string> keys;
    int items = 4;
    float first_row = 10;
    float row_step = 2;
    float help_off = 0;
    float choice;
    // The bar's final row, which need not be the chosen item's: in "F2 with the bar on item 3" two
    // Downs bring it to 10 + 2 * 2 = 14, while the choice is 2.
    int bar_row;
    // Does not follow row_step: a case with step 1 has to set 1 here too.
    float row_step_after = 2;
};

TEST(BarMenu, KeyScripts) {
    using namespace key;
    // The odder cases rest on the PC's extended key codes: F1 to F10 are 59 to 68, Up is 72 and
    // Down 80, the same codes as the characters ';' to 'D', 'H' and 'P'. The choices expected
    // follow code - 58 where that is an item: F3 gives 61 - 58 = 3. With 14 items Up gives 72 - 58
    // = 14 and so chooses instead of moving, and with 22 items Down gives 80 - 58 = 22.
    const std::vector<MenuCase> cases = {
        {.name = "Enter takes item 1", .keys = {enter}, .choice = 1, .bar_row = 10},
        {.name = "Down, Enter", .keys = {down, enter}, .choice = 2, .bar_row = 12},
        {.name = "Down to the last item", .keys = {down, down, down, enter}, .choice = 4, .bar_row = 16},
        {.name = "Down on the last item wraps to item 1",
         .keys = {down, down, down, down, enter},
         .choice = 1,
         .bar_row = 10},
        {.name = "Up on item 1 stays on item 1", .keys = {up, enter}, .choice = 1, .bar_row = 10},
        {.name = "Up after two Downs", .keys = {down, down, up, enter}, .choice = 2, .bar_row = 12},
        {.name = "Up stops at item 1, Down goes on from there",
         .keys = {up, up, down, enter},
         .choice = 2,
         .bar_row = 12},
        {.name = "F3 chooses at once, the bar stays on item 1", .keys = {f(3)}, .choice = 3, .bar_row = 10},
        {.name = "F2 with the bar on item 3", .keys = {down, down, f(2)}, .choice = 2, .bar_row = 14},
        {.name = "F4", .keys = {f(4)}, .choice = 4, .bar_row = 10},
        {.name = "typed ';' chooses like F1", .keys = {down, ";"}, .choice = 1, .bar_row = 12},
        {.name = "typed '<' like F2", .keys = {"<"}, .choice = 2, .bar_row = 10},
        {.name = "typed '=' like F3", .keys = {"="}, .choice = 3, .bar_row = 10},
        {.name = "typed '>' like F4", .keys = {">"}, .choice = 4, .bar_row = 10},
        {.name = "capital P moves down like Down", .keys = {"P", "P", enter}, .choice = 3, .bar_row = 14},
        {.name = "capital H moves up like Up", .keys = {down, "H", enter}, .choice = 1, .bar_row = 10},
        {.name = "lower-case p does nothing", .keys = {"p", enter}, .choice = 1, .bar_row = 10},
        {.name = "F5 with four items does nothing", .keys = {down, f(5), enter}, .choice = 2, .bar_row = 12},
        {.name = "other keys do nothing",
         .keys = {"x", "5", "h", left, esc, f(10), extended(13), enter},
         .choice = 1,
         .bar_row = 10},
        {.name = "row step 0 becomes 1 and is written back",
         .keys = {down, enter},
         .row_step = 0,
         .choice = 2,
         .bar_row = 11,
         .row_step_after = 1},
        {.name = "row step -3 becomes 1",
         .keys = {down, down, enter},
         .row_step = -3,
         .choice = 3,
         .bar_row = 12,
         .row_step_after = 1},
        {.name = "row step 0.5 becomes 1",
         .keys = {enter},
         .row_step = 0.5f,
         .choice = 1,
         .bar_row = 10,
         .row_step_after = 1},
        {.name = "10 items: F10 chooses item 10",
         .keys = {f(10)},
         .items = 10,
         .first_row = 2,
         .row_step = 1,
         .choice = 10,
         .bar_row = 2,
         .row_step_after = 1},
        {.name = "14 items: Up on item 1 chooses item 14",
         .keys = {up},
         .items = 14,
         .first_row = 2,
         .row_step = 1,
         .choice = 14,
         .bar_row = 2,
         .row_step_after = 1},
        {.name = "14 items: capital H chooses item 14 from item 2",
         .keys = {down, "H"},
         .items = 14,
         .first_row = 2,
         .row_step = 1,
         .choice = 14,
         .bar_row = 3,
         .row_step_after = 1},
        {.name = "22 items: Down chooses item 22",
         .keys = {down},
         .items = 22,
         .first_row = 1,
         .row_step = 1,
         .help_off = 1,
         .choice = 22,
         .bar_row = 1,
         .row_step_after = 1},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t(c.keys);
        const std::vector<std::string> texts = c.items == 4 ? kMainTexts : numbered_texts(c.items);
        MenuValues menu = main_menu_values(texts);
        menu.item_count = static_cast<float>(c.items);
        menu.first_row = c.first_row;
        menu.row_step = c.row_step;
        // The 22-item case needs the help off: its lines begin at first_row + item_count *
        // row_step + 2, here 1 + 22 + 2 = 25, which would put the second on row 26.
        menu.help_off = c.help_off;

        screenkit::bar_menu(t.con, menu);

        EXPECT_EQ(menu.choice, c.choice);
        EXPECT_EQ(bar_rows(t.con.frame(), 22), std::vector<int>{c.bar_row}) << drawing(t.con.frame());
        EXPECT_EQ(menu.row_step, c.row_step_after);
        EXPECT_EQ(t.keys.pending(), 0u) << "every key of the script is taken, none more";
        EXPECT_EQ(menu.first_row, c.first_row) << "nothing else is written back";
        EXPECT_EQ(menu.item_count, static_cast<float>(c.items));
    }
}

// The main menu's items as the loop shows them, with the bar moved to item 2
// and F4 pressed there.
TEST(BarMenu, MainMenuCellsAndColours) {
    // Down puts the bar on row 12 and F4 leaves it there, so the pictures show a bar on an item
    // other than the chosen one.
    TestConsole t({key::down, key::f(4)});
    t.con.set_colours(15, 1);
    t.con.clear_screen();
    MenuValues menu = main_menu_values(kMainTexts);
    screenkit::bar_menu(t.con, menu);
    const terminal::Frame& f = t.con.frame();

    // Rows 9 to 22. The help lines fall on 10 + 4 * 2 + 2 = 20 and the row after.
    EXPECT_EQ(drawing(f, 9, 1, 22, 80),
              lines({
                  "",
                  "                     F 1 - Show total time this month........",
                  "",
                  "                     F 2 - Make a new monthly time log file..",
                  "",
                  "                     F 3 - Make a complete log listing.......",
                  "",
                  "                     F 4 - QUIT THIS PROGRAM.................",
                  "",
                  "",
                  "",
                  "                   Select with Highlighted bar and press enter (CR)",
                  "                             or press correct F-key",
                  "",
              }));
    // l label, L label under the bar, T text under the bar, . blue
    EXPECT_EQ(colours(f, {{'.', 15, 1}, {'l', 0, 6}, {'L', 0, 4}, {'T', 15, 4}}, 9, 20, 17, 63),
              lines({
                  "............................................",
                  "..lll.......................................",
                  "............................................",
                  "..LLLTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT..",
                  "............................................",
                  "..lll.......................................",
                  "............................................",
                  "..lll.......................................",
                  "............................................",
              }));
    EXPECT_EQ(colours(f, {{'.', 15, 1}}, 20, 1, 21, 80),
              std::string(80, '.') + '\n' + std::string(80, '.') + '\n');
    EXPECT_EQ(menu.choice, 4);
    // On return: text foreground on bar background, the cursor below the bar.
    EXPECT_EQ(t.con.attribute(), attribute_of(15, 4));
    EXPECT_EQ(t.con.cursor_row(), 13);
    EXPECT_EQ(t.con.cursor_column(), 1);
}

// Labels start at column 22 and item texts at column 25. "F 9" ends at column 24, but "F 10"
// reaches column 25, where the leading blank of " - item 10" replaces the 0.
TEST(BarMenu, TheTextCoversTheLastDigitOfLabelTen) {
    const std::vector<std::string> texts = numbered_texts(10);
    TestConsole t({key::f(1)});
    MenuValues menu = main_menu_values(texts);
    menu.item_count = 10;
    menu.first_row = 2;
    menu.row_step = 1;
    screenkit::bar_menu(t.con, menu);
    EXPECT_EQ(drawing(t.con.frame(), 10, 22, 11, 40), lines({"F 9 - item 9", "F 1 - item 10"}));
}

// The bar's label is printed as a number: digits, then a blank, which the
// item text covers; with an empty text the blank stays in the bar colours.
TEST(BarMenu, TheBarLabelEndsInABlank) {
    const std::vector<std::string> texts(5);
    TestConsole t({key::enter});
    t.con.set_colours(15, 1);
    t.con.clear_screen();
    MenuValues menu = main_menu_values(texts);
    screenkit::bar_menu(t.con, menu);
    EXPECT_EQ(drawing(t.con.frame(), 10, 22, 12, 30), lines({"F 1", "", "F 2"}));
    // Columns 21 to 27: the bar's label fills 22 to 25, its blank included, while item 2's plain
    // label on row 12 ends at 24.
    EXPECT_EQ(colours(t.con.frame(), {{'.', 15, 1}, {'l', 0, 6}, {'L', 0, 4}}, 10, 21, 12, 27),
              lines({".LLLL..", ".......", ".lll..."}));
}

TEST(BarMenu, HelpLinesUnlessHelpOffIsOne) {
    // The values 2 and -1 show that the lines go away for exactly 1, not for any nonzero value.
    const struct {
        float help_off;
        bool shown;
    } cases[] = {{1, false}, {0, true}, {2, true}, {-1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.help_off));
        TestConsole t({key::enter});
        MenuValues menu = main_menu_values(kMainTexts);
        menu.help_off = c.help_off;
        screenkit::bar_menu(t.con, menu);
        EXPECT_EQ(drawing(t.con.frame(), 20, 1, 21, 80),
                  c.shown ? lines({"                   Select with Highlighted bar and press enter (CR)",
                                   "                             or press correct F-key"})
                          : lines({"", ""}));
    }
}

// The help lines stand at columns 20 and 30 whatever column the items have.
TEST(BarMenu, HelpLinesAtFixedColumnsBelowTheItems) {
    TestConsole t({key::enter});
    const std::vector<std::string> texts = numbered_texts(3);
    MenuValues menu = main_menu_values(texts);
    menu.column = 2;
    menu.first_row = 1;
    menu.item_count = 3;
    // Items go to rows 1, 4 and 7, and the help lines start at 1 + 3 * 3 + 2 = 12: the gap below
    // the last item grows with the step.
    menu.row_step = 3;
    screenkit::bar_menu(t.con, menu);
    EXPECT_EQ(drawing(t.con.frame(), 1, 1, 13, 80),
              lines({
                  " F 1 - item 1",
                  "",
                  "",
                  " F 2 - item 2",
                  "",
                  "",
                  " F 3 - item 3",
                  "",
                  "",
                  "",
                  "",
                  "                   Select with Highlighted bar and press enter (CR)",
                  "                             or press correct F-key",
              }));
}

// A keyboard that looks at the caller's choice each time it is polled.
class WatchingKeyboard : public ScriptedKeyboard {
public:
    // The watched float is held by reference, so it has to outlive the keyboard and be the very
    // field the menu is given.
    WatchingKeyboard(std::vector<std::string> keys, const float& watched)
        : ScriptedKeyboard(std::move(keys)), watched_(watched) {}
    std::string poll() override {
        // Noted before the key is handed over, so an entry is the choice as it stood before that
        // key could act.
        seen.push_back(watched_);
        return ScriptedKeyboard::poll();
    }
    std::vector<float> seen;

private:
    const float& watched_;
};

TEST(BarMenu, ChoiceIsWrittenOnlyAtReturn) {
    MenuValues menu = main_menu_values(kMainTexts);
    menu.choice = 7;
    NullSink sink;
    WatchingKeyboard keys({key::down, key::down, key::up, key::enter}, menu.choice);
    screenkit::Console con(sink, keys);
    screenkit::bar_menu(con, menu);
    // One poll for each of the four keys. The bar goes through items 2, 3 and 2 meanwhile, yet the
    // caller's value stays 7 until Enter.
    EXPECT_EQ(keys.seen, (std::vector<float>{7, 7, 7, 7}));
    EXPECT_EQ(menu.choice, 2);
}

TEST(BarMenu, PositionsOffTheScreenFail) {
    // With step 2, first row 20 gives rows 20, 22, 24 and 26, the last past row 25. The second
    // case stays on rows 2 to 10 but has no text for item 5.
    const struct {
        const char* name;
        float first_row;
        float item_count;
    } cases[] = {
        {"items below row 25", 20, 4},
        {"more items than texts", 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Enter lets a menu that accepts the values return, so the check reports the missing
        // failure instead of a script run dry.
        TestConsole t({key::enter});
        MenuValues menu = main_menu_values(kMainTexts);
        menu.first_row = c.first_row;
        menu.item_count = c.item_count;
        // Without the help lines a failure can come only from the items themselves.
        menu.help_off = 1;
        EXPECT_EQ(failure_of([&] { screenkit::bar_menu(t.con, menu); }), FailureCode::IllegalFunctionCall);
        EXPECT_EQ(menu.choice, 0);
    }
}

}  // namespace
}  // namespace tollog::testing
