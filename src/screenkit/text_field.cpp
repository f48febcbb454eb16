#include "screenkit/text_field.hpp"

#include <array>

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
    if (passed_over_ > 0) {
        used_.push_back({at_row_, at_column_, static_cast<int>(passed_over_), con.scrolls()});
        passed_over_ = 0;
    }
    blank_unused(con);
    used_.swap(now_);
    on_its_row_ = stays_on_row(text);
}

void TextField::passed_over(std::size_t length) {
    if (length > passed_over_) passed_over_ = length;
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
    slots_.reserve(places.size());
    for (const auto& [row, column] : places) {
        slots_.emplace_back(TextField(row, column));
        slots_.back().stays = slots_.back().field.stays_on_row({});
    }
    for (std::size_t a = 0; a < places.size(); ++a) {
        for (std::size_t b = a + 1; b < places.size(); ++b) {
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
    slot.set = true;
    slot.stays = slot.field.stays_on_row(text);
}

void FieldGroup::set(std::size_t k, const Numbers& numbers, const TextOfNumbers& form) {
    Slot& slot = slots_[k];
    const unsigned next = slot.latest ^ 1;
    slot.numbers[next] = numbers;
    slot.forms[next] = &form;
    slot.lengths[next] = form.length(numbers);
    slot.set = true;
    slot.stays = slot.field.stays_on_row(slot.lengths[next]);
}

void FieldGroup::step(Console& con) {
    bool hold = rows_of_their_own_;
    for (const Slot& slot : slots_) hold = hold && slot.stays && slot.field.on_its_row();
    if (!hold) show_held(con);
    for (Slot& slot : slots_) {
        if (!slot.set) continue;
        slot.latest ^= 1;
        slot.set = false;
        if (hold) slot.field.passed_over(slot.lengths[slot.latest]);
    }
    if (hold) {
        held_ = true;
        return;
    }
    for (Slot& slot : slots_) slot.field.show(con, slot.latest_text());
}

void FieldGroup::show_held(Console& con) {
    if (!held_) return;
    held_ = false;
    for (Slot& slot : slots_) slot.field.show(con, slot.latest_text());
}

}  // namespace tollog::screenkit
