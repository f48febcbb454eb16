/*
 * Replaces a text on the screen by printing the new one and then blanking what is left of the old.
 * Written cells are kept as runs with the scroll count of their time, so they can be found again
 * after the screen has moved. A group keeps two texts for each field: set() fills the spare one,
 * and a step makes it the latest, either holding it back or showing it at once.
 */
#include "screenkit/text_field.hpp"

#include <array>
#include <bit>

#include "base/failure.hpp"

namespace tollog::screenkit {

TextField::TextField(float row, float column)
    : row_(row),
      column_(column),
      at_row_(round_argument(row)),
      at_column_(round_argument(column)),
      room_(line_room(at_row_, at_column_)) {}

void TextField::show(Console& con, std::string_view text) {
    now_.clear();
    con.move_cursor(row_, column_);
    con.print_line(text, now_);
    // Only the longest text passed over matters, as all began at the same column. At column 40
    // with lengths 3 and 5 passed over, the run is 40..44; a new text of 4 then leaves column 44
    // to blank.
    if (passed_over_ > 0) {
        used_.push_back({at_row_, at_column_, static_cast<int>(passed_over_), con.scrolls()});
        passed_over_ = 0;
    }
    blank_unused(con);
    used_.swap(now_);
    on_its_row_ = stays_on_row(text);
}

// The cells of used_ that now_ does not hold, row by row, where scrolling
// has taken them since.
void TextField::blank_unused(Console& con) const {
    const int row = con.cursor_row();
    const int column = con.cursor_column();
    bool blanked = false;
    std::string blanks;
    for (const CellRun& old : used_) {
        const int r = con.row_after_scrolls(old.row, old.scrolls);
        if (r == 0) continue;
        // Indexed by screen column. Old and new runs are compared by the row they stand on now,
        // not the row they were written to.
        std::array<bool, terminal::kColumns + 2> kept{};
        for (const CellRun& run : now_) {
            if (con.row_after_scrolls(run.row, run.scrolls) != r) continue;
            for (int c = run.first_column; c < run.first_column + run.count; ++c)
                kept[static_cast<std::size_t>(c)] = true;
        }
        const int end = old.first_column + old.count;
        for (int c = old.first_column; c < end;) {
            if (kept[static_cast<std::size_t>(c)]) {
                ++c;
                continue;
            }
            // Neighbouring cells go out as one print: old cells 10..14 under new cells 10..12 give
            // two blanks at column 13.
            int stop = c;
            while (stop < end && !kept[static_cast<std::size_t>(stop)]) ++stop;
            blanks.assign(static_cast<std::size_t>(stop - c), ' ');
            con.move_cursor(static_cast<float>(r), static_cast<float>(c));
            con.print_text(blanks);
            blanked = true;
            c = stop;
        }
    }
    if (blanked) con.move_cursor(static_cast<float>(row), static_cast<float>(column));
}

FieldGroup::FieldGroup(std::vector<std::pair<float, float>> places) {
    // Each field owns one bit in the 32-bit masks set_, stays_ and leaving_.
    if (places.size() > kMostFields)
        throw Failure(FailureCode::IllegalFunctionCall, "a field group of more than 32 fields");
    slots_.reserve(places.size());
    for (const auto& [row, column] : places) {
        slots_.emplace_back(TextField(row, column));
        const std::size_t k = slots_.size() - 1;
        if (slots_.back().field.stays_on_row({})) stays_ |= std::uint32_t{1} << k;
        update_leaving(k);
    }
    for (std::size_t a = 0; a < places.size(); ++a) {
        for (std::size_t b = a + 1; b < places.size(); ++b) {
            // Rows are compared as rounded, since different values can name one row. A single
            // shared row ends holding back for the whole group.
            if (round_argument(places[a].first) == round_argument(places[b].first))
                rows_of_their_own_ = false;
        }
    }
}

void FieldGroup::set(std::size_t k, std::string_view text) {
    Slot& slot = slots_[k];
    const unsigned next = slot.latest ^ 1;
    slot.texts[next].assign(text);
    slot.lengths[next] = text.size();
    slot.forms[next] = nullptr;
    mark_set(k, slot.field.stays_on_row(text));
}

void FieldGroup::show(Console& con, std::size_t k) {
    slots_[k].field.show(con, slots_[k].latest_text());
    update_leaving(k);
}

void FieldGroup::show_step(Console& con) {
    // Before the switch below: the held texts are still the latest ones, and switching first would
    // lose them.
    show_held(con);
    for (std::uint32_t set = set_; set != 0; set &= set - 1)
        slots_[static_cast<std::size_t>(std::countr_zero(set))].latest ^= 1;
    set_ = 0;
    for (std::size_t k = 0; k < slots_.size(); ++k) show(con, k);
}

void FieldGroup::show_held(Console& con) {
    if (!held_) return;
    held_ = false;
    for (std::size_t k = 0; k < slots_.size(); ++k) show(con, k);
}

}  // namespace tollog::screenkit
