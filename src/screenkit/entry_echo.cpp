#include "screenkit/entry_echo.hpp"

#include <algorithm>

namespace tollog::screenkit {
namespace {

using terminal::kColumns;

constexpr std::size_t kRowWidth = kColumns;

float coordinate(int value) { return static_cast<float>(value); }

}  // namespace

EntryEcho::EntryEcho(Console& console)
    : console_(console), start_column_(console.cursor_column()), rows_{console.cursor_row()} {}

std::size_t EntryEcho::line_of(std::size_t index) const {
    return (static_cast<std::size_t>(start_column_ - 1) + index) / kRowWidth;
}

int EntryEcho::column_of(std::size_t index) const {
    return static_cast<int>((static_cast<std::size_t>(start_column_ - 1) + index) % kRowWidth) + 1;
}

void EntryEcho::show(const std::string& text, std::size_t cursor) {
    const auto [differs, unused] = std::mismatch(text.begin(), text.end(), shown_.begin(), shown_.end());
    const auto first = static_cast<std::size_t>(differs - text.begin());
    const std::size_t last = std::max(text.size(), shown_.size());
    if (first < last) {
        make_lines_through(line_of(last - 1));
        draw(text, first, last);
    }
    shown_ = text;
    place_cursor(text, cursor);
}

// A new line is made the way printed text makes it, with a line end from the
// row above; where that scrolls, the rows made before follow the console's
// scroll.
void EntryEcho::make_lines_through(std::size_t line) {
    while (rows_.size() <= line) {
        const std::uint64_t before = console_.scrolls();
        console_.move_cursor(coordinate(rows_.back()), 1);
        console_.print_line("");
        for (int& row : rows_) row = console_.row_after_scrolls(row, before);
        rows_.push_back(console_.cursor_row());
    }
}

// Characters first..last-1, one run per row; positions past the end of the
// text become blanks. Each run ends within its row, so no line end is made.
void EntryEcho::draw(const std::string& text, std::size_t first, std::size_t last) {
    std::string run;
    std::size_t index = first;
    while (index < last) {
        const int column = column_of(index);
        const std::size_t room = kRowWidth - static_cast<std::size_t>(column - 1);
        const std::size_t end = std::min(last, index + room);
        run.clear();
        for (std::size_t i = index; i < end; ++i) run.push_back(i < text.size() ? text[i] : ' ');
        console_.move_cursor(coordinate(rows_[line_of(index)]), coordinate(column));
        console_.print_text(run);
        index = end;
    }
}

void EntryEcho::place_cursor(const std::string& text, std::size_t cursor) {
    const std::size_t line = line_of(cursor);
    if (line < rows_.size()) {
        console_.move_cursor(coordinate(rows_[line]), coordinate(column_of(cursor)));
        return;
    }
    // Just past a full last row: column 81 of that row, reached by writing
    // its last cell again (the entry's character, or the prompt's blank).
    const char under = cursor > 0 ? text[cursor - 1] : ' ';
    console_.move_cursor(coordinate(rows_.back()), coordinate(kColumns));
    console_.print_text(std::string(1, under));
}

void EntryEcho::end_line() {
    const std::size_t last_line = shown_.empty() ? 0 : line_of(shown_.size() - 1);
    console_.move_cursor(coordinate(rows_[last_line]), 1);
    console_.print_line("");
}

}  // namespace tollog::screenkit
