#include "screenkit/console.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/failure.hpp"
#include "screenkit/number_text.hpp"

namespace tollog::screenkit {
namespace {

using terminal::kColumns;
using terminal::kRows;

constexpr std::size_t kLongestFittingText = 255;

[[noreturn]] void illegal_function_call(const char* what) {
    throw Failure(FailureCode::IllegalFunctionCall, std::string("Illegal function call: ") + what);
}

// Rounded argument, checked against [low, high].
int checked(float value, int low, int high, const char* what) {
    // The usual argument is a whole number in range already.
    if (value >= static_cast<float>(low) && value <= static_cast<float>(high)) {
        const int whole = static_cast<int>(value);
        if (static_cast<float>(whole) == value) return whole;
    }
    const float rounded = std::nearbyint(value);
    if (!(rounded >= static_cast<float>(low) && rounded <= static_cast<float>(high))) {
        illegal_function_call(what);
    }
    return static_cast<int>(rounded);
}

// The low eight bits of a rounded code, as two's complement would give
// them; taken on the float itself so that no value is out of range.
unsigned char low_eight_bits(float code) {
    const float rounded = std::nearbyint(code);
    if (!std::isfinite(rounded)) illegal_function_call("character code");
    float low = std::fmod(rounded, 256.0f);
    if (low < 0) low += 256.0f;
    return static_cast<unsigned char>(low);
}

// Codes 7, 9..13 and 28..31, one bit each: the print path asks this of
// every character it writes.
constexpr std::uint32_t kControlCodes = (1u << 7) | (1u << 9) | (1u << 10) | (1u << 11) | (1u << 12) |
                                        (1u << 13) | (1u << 28) | (1u << 29) | (1u << 30) | (1u << 31);

bool is_control(unsigned char code) { return code < 32 && ((kControlCodes >> code) & 1u) != 0; }

// Whether any byte of the text is below 32, eight bytes at a time: most
// texts hold none, and then no byte needs a closer look.
bool holds_byte_below_32(std::string_view text) noexcept {
    constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
    const char* p = text.data();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        // The top bit of a byte below 32 (and of no other) survives.
        if (((word - kEachByte * 32) & ~word & (kEachByte * 0x80)) != 0) return true;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(p[i]) < 32) return true;
    }
    return false;
}

}  // namespace

bool holds_control(std::string_view text) noexcept {
    if (!holds_byte_below_32(text)) return false;
    // The print path asks this of every text: no branch per byte.
    std::uint32_t found = 0;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        found |= static_cast<std::uint32_t>(code < 32) & (kControlCodes >> (code & 31u));
    }
    return (found & 1u) != 0;
}

int round_argument(float value) {
    const float rounded = std::nearbyint(value);
    // Beyond the range of int (or NaN) the value is out of every range the
    // layer checks, so saturating keeps the conversion defined.
    if (!(rounded > static_cast<float>(INT_MIN))) return INT_MIN;
    if (rounded >= -static_cast<float>(INT_MIN)) return INT_MAX;
    return static_cast<int>(rounded);
}

int line_room(int row, int column) noexcept {
    if (row < 1 || row >= kScrollBottom || column < 1 || column > kColumns) return -1;
    return kColumns - (column - 1);
}

void print_line_at(Console& con, float row, float column, std::string_view text) {
    con.move_cursor(row, column);
    con.print_line(text);
}

Console::Console(terminal::ScreenSink& sink, terminal::KeySource& keys) : sink_(sink), keys_(keys) {}

void Console::changed() {
    frame_.cursor_row = row_;
    frame_.cursor_column = column_ > kColumns ? kColumns : column_;
    sink_.changed(frame_);
}

void Console::clear_screen() {
    blank_rows(1, kRows);
    row_ = 1;
    column_ = 1;
    changed();
}

void Console::set_colours(float foreground, float background) {
    const int fg = checked(foreground, 0, 31, "colour");
    const int bg = checked(background, 0, 15, "colour");
    // A foreground of 16..31 blinks; a background of 8..15 shows as 0..7.
    attribute_ = terminal::make_attribute(fg & 15, bg & 7, fg >= 16);
}

void Console::move_cursor(float row, float column) {
    const int r = checked(row, 1, kRows, "row");
    const int c = checked(column, 1, kColumns, "column");
    row_ = r;
    column_ = c;
    changed();
}

void Console::print_text(std::string_view text) {
    write(text);
    changed();
}

void Console::print_line(std::string_view text) {
    write(text);
    line_end();
    changed();
}

void Console::print_line(std::string_view text, std::vector<CellRun>& written) {
    // Taken off again however the print is left.
    struct Reporting {
        std::vector<CellRun>*& slot;
        ~Reporting() { slot = nullptr; }
    } reporting{written_};
    written_ = &written;
    write(text);
    line_end();
    changed();
}

int Console::row_after_scrolls(int row, std::uint64_t then) const noexcept {
    if (row > kScrollBottom) return row;
    const std::uint64_t moved = scrolls_ - then;
    return moved >= static_cast<std::uint64_t>(row) ? 0 : row - static_cast<int>(moved);
}

void Console::written(int first_column, int count) {
    if (!written_->empty()) {
        CellRun& last = written_->back();
        if (last.row == row_ && last.scrolls == scrolls_ && last.first_column + last.count == first_column) {
            last.count += count;
            return;
        }
    }
    written_->push_back({row_, first_column, count, scrolls_});
}

void Console::print_number(float number) {
    std::string text = number_text(number);
    text.push_back(' ');
    write(text);
    line_end();
    changed();
}

std::string Console::character_from_code(float code) const {
    return std::string(1, static_cast<char>(checked(code, 0, 255, "character code")));
}

std::string Console::character_run(float count, float code) const {
    const float rounded = std::nearbyint(count);
    if (!(rounded >= 0.0f)) illegal_function_call("character run count");
    // A run that long cannot be held: the same as running out of memory,
    // and it keeps an infinite count from reaching the conversion below.
    if (rounded > 1e9f) throw std::bad_alloc();
    return std::string(static_cast<std::size_t>(rounded), static_cast<char>(low_eight_bits(code)));
}

std::string Console::character_run(float count, std::string_view text) const {
    if (text.empty()) illegal_function_call("character run of the empty text");
    return character_run(count, static_cast<float>(static_cast<unsigned char>(text.front())));
}

int Console::read_screen_cell(float row, float column) const {
    const int r = checked(row, 1, kRows, "row");
    const int c = checked(column, 1, kColumns, "column");
    const unsigned char code = frame_.at(r, c).code;
    return code == 0 ? 32 : code;
}

std::string Console::poll_key() {
    sink_.flush(frame_);
    return keys_.poll();
}

std::string Console::wait_key() {
    for (;;) {
        std::string key = poll_key();
        if (!key.empty()) return key;
        keys_.wait();
    }
}

void Console::beep() { sink_.bell(); }

void Console::show_cursor(terminal::CursorShape shape) {
    frame_.cursor_shape = shape;
    changed();
}

void Console::flush() { sink_.flush(frame_); }

// Writing text: the fit rule first, then character by character. A text that
// is longer than the room left on the row starts on the next row, unless the
// cursor is already in column 1.
void Console::write(std::string_view text) {
    // The usual text: plain, and within the room left on the row.
    if (column_ <= kColumns && text.size() <= static_cast<std::size_t>(kColumns - column_ + 1) &&
        !holds_control(text)) {
        terminal::Cell* cell = &frame_.at(row_, column_);
        const std::uint8_t attribute = attribute_;
        for (std::size_t k = 0; k < text.size(); ++k)
            cell[k] = {static_cast<std::uint8_t>(text[k]), attribute};
        if (written_ && !text.empty()) written(column_, static_cast<int>(text.size()));
        column_ += static_cast<int>(text.size());
        return;
    }
    const std::size_t room = static_cast<std::size_t>(kColumns - (column_ - 1));
    const bool fits = text.size() <= room && text.size() <= kLongestFittingText;
    if (!fits && column_ != 1) line_end();

    std::size_t i = 0;
    while (i < text.size()) {
        // A stretch without control characters that ends within the row is
        // copied in one pass.
        if (column_ <= kColumns) {
            const std::size_t limit =
                std::min(static_cast<std::size_t>(kColumns - column_ + 1), text.size() - i);
            std::size_t n = 0;
            while (n < limit && !is_control(static_cast<unsigned char>(text[i + n]))) ++n;
            if (n > 0) {
                terminal::Cell* cell = &frame_.at(row_, column_);
                const std::uint8_t attribute = attribute_;
                for (std::size_t k = 0; k < n; ++k)
                    cell[k] = {static_cast<std::uint8_t>(text[i + k]), attribute};
                if (written_) written(column_, static_cast<int>(n));
                column_ += static_cast<int>(n);
                i += n;
                continue;
            }
        }
        put(static_cast<unsigned char>(text[i]));
        ++i;
    }
}

void Console::put(unsigned char code) {
    if (is_control(code)) {
        control(code);
        return;
    }
    if (column_ > kColumns) line_end();
    terminal::Cell& cell = frame_.at(row_, column_);
    cell.code = code;
    cell.attribute = attribute_;
    if (written_) written(column_, 1);
    ++column_;
}

void Console::control(unsigned char code) {
    switch (code) {
        case 7:
            sink_.bell();
            break;
        case 9:
            do {
                put(' ');
            } while ((column_ - 1) % 8 != 0 && column_ <= kColumns);
            break;
        case 10:
        case 13:
            line_end();
            break;
        case 11:
            row_ = 1;
            column_ = 1;
            break;
        case 12:
            blank_rows(1, kScrollBottom);
            row_ = 1;
            column_ = 1;
            break;
        case 28:
            if (column_ < kColumns) ++column_;
            break;
        case 29:
            if (column_ > 1) --column_;
            if (column_ > kColumns) column_ = kColumns;
            break;
        case 30:
            if (row_ > 1) --row_;
            break;
        case 31:
            if (row_ < kScrollBottom) ++row_;
            break;
        default:
            break;
    }
}

// The cursor goes to column 1 of the next row; on row 24 or 25 rows 1..24
// move up instead and the cursor lands on row 24.
void Console::line_end() {
    column_ = 1;
    if (row_ >= kScrollBottom) {
        scroll();
        row_ = kScrollBottom;
    } else {
        ++row_;
    }
}

void Console::scroll() {
    ++scrolls_;
    std::memmove(&frame_.at(1, 1), &frame_.at(2, 1),
                 sizeof(terminal::Cell) * static_cast<std::size_t>((kScrollBottom - 1) * kColumns));
    blank_rows(kScrollBottom, kScrollBottom);
}

void Console::blank_rows(int first, int last) {
    const terminal::Cell blank{32, attribute_};
    for (int r = first; r <= last; ++r) {
        for (int c = 1; c <= kColumns; ++c) frame_.at(r, c) = blank;
    }
}

}  // namespace tollog::screenkit
