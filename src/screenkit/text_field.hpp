#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screenkit/console.hpp"

namespace tollog::screenkit {

// A text shown again and again at one place of the screen, such as a
// figure that grows while a file is read. Showing a text moves the cursor
// to the place and prints it with print line, under every rule of the
// console (a text longer than the room left starts on the next row, a long
// one wraps); then each cell that the text shown before was written into
// and the new one was not becomes a blank in the current colours, wherever
// the console had put it. So the field holds the new text alone, and the
// cursor is left where the print line of the new text left it.
class TextField {
public:
    TextField(float row, float column);

    void show(Console& console, std::string_view text);

    // True when showing the text would write cells of the field's row only,
    // from its column on, and move nothing (see line_room).
    bool stays_on_row(std::string_view text) const noexcept {
        return stays_on_row(text.size()) && !holds_control(text);
    }

    // The same for a text of that length without control characters.
    bool stays_on_row(std::size_t length) const noexcept {
        return static_cast<std::ptrdiff_t>(length) <= room_;
    }

    // A text that stays on the row was due here and is not shown: its cells
    // count as used, so the next show blanks what it would have left.
    void passed_over(std::size_t length) noexcept {
        if (length > passed_over_) passed_over_ = length;
    }

    // Every cell of the text shown last is on the field's row: showing it
    // again changes nothing beyond that row.
    bool on_its_row() const noexcept { return on_its_row_; }

private:
    void blank_unused(Console& console) const;

    float row_;
    float column_;
    int at_row_;  // the place as the console rounds it
    int at_column_;
    int room_;
    std::vector<CellRun> used_;  // the cells of the text shown last
    std::vector<CellRun> now_;
    std::size_t passed_over_ = 0;
    bool on_its_row_ = true;
};

// Texts in fields that are refreshed together, in a fixed order, after each
// step of some work (after each record read, say): the step's texts are
// set, then step() puts them on the screen as if each field were shown in
// order.
//
// While the fields stand on rows of their own, every field's text stays on
// its row and every field holds only cells of its row, showing a field touches no other field's cells and
// moves nothing, so only the last step's texts matter: they are held back
// and shown by show_held(), at the moments the work chooses (before it
// reads more, before anything it does can fail, at its end). The screen is
// then the same as after showing every step. From a step whose texts would
// leave their rows on, steps are shown at once, in full and in order, until
// each field is back on its own row.
class FieldGroup {
public:
    // A text made from up to three numbers, of printable characters only,
    // whose length can be told from the numbers without making it: a figure
    // that changes at every step is then made only when it is shown.
    using Numbers = std::array<float, 3>;
    struct TextOfNumbers {
        void (*make)(std::string& text, const Numbers& numbers);
        std::size_t (*length)(const Numbers& numbers);
    };

    // The fields' places, in the order in which they are shown; at most 32.
    explicit FieldGroup(std::vector<std::pair<float, float>> places);

    // The text of field k for this step; a field not set keeps the text it
    // had in the step before.
    void set(std::size_t k, std::string_view text);

    // The same with the text that form.make() gives for the numbers. The
    // report sets one after every record.
    void set(std::size_t k, const Numbers& numbers, const TextOfNumbers& form) {
        Slot& slot = slots_[k];
        const unsigned next = slot.latest ^ 1;
        slot.numbers[next] = numbers;
        slot.forms[next] = &form;
        slot.lengths[next] = form.length(numbers);
        mark_set(k, slot.field.stays_on_row(slot.lengths[next]));
    }

    // The step's texts are complete. While every text stays on its row,
    // the step only records what it held back.
    void step(Console& console) {
        if (rows_of_their_own_ && leaving_ == 0) {
            for (std::uint32_t set = set_; set != 0; set &= set - 1) {
                Slot& slot = slots_[static_cast<std::size_t>(std::countr_zero(set))];
                slot.latest ^= 1;
                slot.field.passed_over(slot.lengths[slot.latest]);
            }
            set_ = 0;
            held_ = true;
            return;
        }
        show_step(console);
    }

    // The texts held back go on the screen; the colours are those current
    // now.
    void show_held(Console& console);

private:
    // A field and two texts: the latest of a step shown or held back, and
    // the one being set for this step, which takes its place at step().
    struct Slot {
        explicit Slot(TextField f) : field(f) {}

        TextField field;
        std::string texts[2];
        std::size_t lengths[2] = {0, 0};
        // A text still to be made from its numbers.
        Numbers numbers[2] = {};
        const TextOfNumbers* forms[2] = {nullptr, nullptr};
        unsigned latest = 0;

        const std::string& latest_text() {
            if (forms[latest] != nullptr) {
                forms[latest]->make(texts[latest], numbers[latest]);
                forms[latest] = nullptr;
            }
            return texts[latest];
        }
    };

    // Field k's text is set for this step, and whether it stays on its row.
    void mark_set(std::size_t k, bool stays) noexcept {
        const std::uint32_t bit = std::uint32_t{1} << k;
        set_ |= bit;
        stays_ = stays ? stays_ | bit : stays_ & ~bit;
        update_leaving(k);
    }
    // Field k holds cells beyond its row, or its newest text would leave it.
    void update_leaving(std::size_t k) noexcept {
        const std::uint32_t bit = std::uint32_t{1} << k;
        const bool leaves = (stays_ & bit) == 0 || !slots_[k].field.on_its_row();
        leaving_ = leaves ? leaving_ | bit : leaving_ & ~bit;
    }
    // A step that cannot be held back: shown at once, in full.
    void show_step(Console& console);
    void show(Console& console, std::size_t k);

    static constexpr std::size_t kMostFields = 32;

    std::vector<Slot> slots_;
    bool rows_of_their_own_ = true;  // no two fields on one row
    bool held_ = false;
    std::uint32_t set_ = 0;      // the fields set for this step
    std::uint32_t stays_ = 0;    // the fields whose newest text stays on its row
    std::uint32_t leaving_ = 0;  // the fields that may reach beyond their rows
};

}  // namespace tollog::screenkit
