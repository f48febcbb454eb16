// Text fields: the cells an earlier text used become blanks wherever the
// console had put them, and a group of fields that holds texts back leaves
// the screen that showing every step gives.
#include "screenkit/text_field.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "screenkit/number_text.hpp"
#include "support/screen_picture.hpp"
#include "support/test_console.hpp"

namespace tollog::testing {
namespace {

using screenkit::FieldGroup;
using screenkit::TextField;

// Every cell of the screen a dot, so that a blank shows.
void dot_every_row(screenkit::Console& con) {
    for (int r = 1; r <= terminal::kRows; ++r) {
        con.move_cursor(static_cast<float>(r), 1);
        con.print_text(std::string(80, '.'));
    }
}

std::string dots(std::size_t n) { return std::string(n, '.'); }
std::string blanks(std::size_t n) { return std::string(n, ' '); }

struct FieldCase {
    const char* name;
    int row;
    int column;
    std::vector<std::string> texts;  // shown one after the other
    int top;                         // rows top.. of the picture expected
    std::vector<std::string> rows;
    int cursor_row;
};

TEST(TextField, TheCellsTheEarlierTextUsedBecomeBlanks) {
    const std::string ten = "ABCDEFGHIJ";
    const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
    const std::vector<FieldCase> cases = {
        {"a shorter text on the same row",
         3,
         10,
         {"ABCDEF", "XY"},
         3,
         {dots(9) + "XY" + blanks(4) + dots(65), dots(80)},
         4},
        {"the same text again changes nothing",
         3,
         10,
         {"ABCDEF", "ABCDEF"},
         3,
         {dots(9) + "ABCDEF" + dots(65), dots(80)},
         4},
        {"the earlier text put on the next row by the fit rule",
         3,
         75,
         {ten, "XY"},
         3,
         {dots(74) + "XY" + dots(4), blanks(10) + dots(70), dots(80)},
         4},
        {"the new text put on the next row by the fit rule",
         3,
         75,
         {"XY", ten},
         3,
         {dots(74) + blanks(2) + dots(4), ten + dots(70), dots(80)},
         5},
        {"the earlier text wrapped over two rows",
         3,
         1,
         {hundred, "XY"},
         3,
         {"XY" + blanks(78), blanks(20) + dots(60), dots(80)},
         4},
        // The first text goes to row 24 by the fit rule, and both line ends
        // scroll: its cells are on row 22 when the second text is shown.
        {"the earlier text moved up by scrolling",
         24,
         75,
         {ten, "XY"},
         21,
         {dots(80), blanks(80), blanks(74) + "XY" + blanks(4), blanks(80), dots(80)},
         24},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        dot_every_row(t.con);
        TextField field(static_cast<float>(c.row), static_cast<float>(c.column));
        for (const std::string& text : c.texts) field.show(t.con, text);
        const int bottom = c.top + static_cast<int>(c.rows.size()) - 1;
        // drawing() cuts trailing blanks.
        std::string shown = drawing(t.con.frame(), c.top, 1, bottom, 80);
        std::string wanted;
        for (const std::string& r : c.rows) wanted += r.substr(0, r.find_last_not_of(' ') + 1) + '\n';
        EXPECT_EQ(shown, wanted);
        EXPECT_EQ(t.con.cursor_row(), c.cursor_row);
        EXPECT_EQ(t.con.cursor_column(), 1);
    }
}

// The same cases on every run.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(engine_() % bound); }

private:
    std::mt19937_64 engine_;
};

// Mostly short texts, some that reach past their row or wrap, now and then
// a control character.
std::string random_text(Random& random) {
    static const std::string kCharacters = "0123456789 -:ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const std::string kControls = "\t\n\x0b\x1c\x1d\x1e\x1f";
    const std::size_t kind = random.below(10);
    const std::size_t length = kind < 7   ? random.below(12)
                               : kind < 9 ? 20 + random.below(30)
                                          : 60 + random.below(200);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text.push_back(kCharacters[random.below(kCharacters.size())]);
    if (!text.empty() && random.below(12) == 0)
        text[random.below(text.size())] = kControls[random.below(kControls.size())];
    return text;
}

using Places = std::vector<std::pair<float, float>>;

void expect_same_screen(const screenkit::Console& held, const screenkit::Console& each_step) {
    for (int r = 1; r <= terminal::kRows; ++r) {
        for (int c = 1; c <= terminal::kColumns; ++c) {
            ASSERT_EQ(held.frame().at(r, c).code, each_step.frame().at(r, c).code) << r << "," << c;
            ASSERT_EQ(held.frame().at(r, c).attribute, each_step.frame().at(r, c).attribute) << r << "," << c;
        }
    }
    EXPECT_EQ(held.cursor_row(), each_step.cursor_row());
    EXPECT_EQ(held.cursor_column(), each_step.cursor_column());
}

// Numbers of every kind: whole ones of any count of digits, fractions,
// negative ones, ones shown in scientific form.
FieldGroup::Numbers random_numbers(Random& random) {
    FieldGroup::Numbers numbers{};
    for (float& n : numbers) {
        const std::size_t kind = random.below(6);
        n = static_cast<float>(random.below(kind < 3 ? 100 : 100000000));
        if (kind == 4) n = n / 7 - 1000;
        if (kind == 5) n = n * 1e12f;
    }
    return numbers;
}

// A text of three numbers, as the report's total time is.
void make_numbers_text(std::string& text, const FieldGroup::Numbers& numbers) {
    text.clear();
    for (const float n : numbers) {
        screenkit::append_number_text(text, n);
        text.append(" X:");
    }
}
std::size_t numbers_text_length(const FieldGroup::Numbers& numbers) {
    std::size_t length = 0;
    for (const float n : numbers) length += screenkit::number_text_length(n) + 3;
    return length;
}
const FieldGroup::TextOfNumbers kNumbersText{make_numbers_text, numbers_text_length};

// The reference: every field shown in order after every step; a text is
// given now as it stands, now as the numbers it is made from.
TEST(FieldGroup, HoldingTextsBackLeavesTheScreenThatShowingEveryStepGives) {
    const std::vector<Places> place_sets = {
        {{17, 46}, {13, 50}, {15, 50}},  // the monthly report's figures
        {{3, 70}, {4, 1}, {5, 40}},      // rows next to each other
        {{23, 60}, {10, 10}},            // a row whose line end scrolls
        {{6, 10}, {6, 40}},              // two fields on one row
    };
    Random random(13);
    for (int trial = 0; trial < 400; ++trial) {
        const Places& places = place_sets[static_cast<std::size_t>(trial) % place_sets.size()];
        SCOPED_TRACE("trial " + std::to_string(trial));
        TestConsole held_screen;
        TestConsole each_step_screen;
        for (TestConsole* t : {&held_screen, &each_step_screen}) {
            dot_every_row(t->con);
            t->con.set_colours(1, 15);
        }
        FieldGroup group(places);
        std::vector<TextField> fields;
        for (const auto& [row, column] : places) fields.emplace_back(row, column);
        std::vector<std::string> texts(places.size());

        const std::size_t steps = 1 + random.below(25);
        for (std::size_t s = 0; s < steps; ++s) {
            for (std::size_t k = 0; k < places.size(); ++k) {
                if (s > 0 && random.below(3) == 0) continue;  // unchanged
                if (random.below(2) == 0) {
                    texts[k] = random_text(random);
                    group.set(k, texts[k]);
                } else {
                    const FieldGroup::Numbers numbers = random_numbers(random);
                    make_numbers_text(texts[k], numbers);
                    group.set(k, numbers, kNumbersText);
                }
            }
            group.step(held_screen.con);
            for (std::size_t k = 0; k < places.size(); ++k) fields[k].show(each_step_screen.con, texts[k]);
            if (random.below(4) == 0) {
                group.show_held(held_screen.con);
                expect_same_screen(held_screen.con, each_step_screen.con);
            }
        }
        group.show_held(held_screen.con);
        expect_same_screen(held_screen.con, each_step_screen.con);
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace tollog::testing
