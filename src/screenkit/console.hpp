#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screenkit/colours.hpp"
#include "terminal/keys/key_source.hpp"
#include "terminal/painting/frame.hpp"
#include "terminal/painting/screen_sink.hpp"

namespace tollog::screenkit {

// Cells of one row that a print wrote characters into: columns
// first_column .. first_column + count - 1 of the row, as it stood after
// `scrolls` scrolls of rows 1..24 (see Console::row_after_scrolls).
struct CellRun {
    int row;
    int first_column;
    int count;
    std::uint64_t scrolls;

    friend bool operator==(const CellRun&, const CellRun&) = default;
};

// The console layer: the 25x80 colour text screen, its cursor and colours,
// and the keyboard. Every screen of the program is drawn through these
// operations; all of the screen's rules (the fit rule, column 81, scrolling
// of rows 1..24 only, control characters) live here.
//
// Numeric arguments are single-precision values, rounded to the nearest
// whole number (halves to even) and range-checked before use; a value out of
// range raises Failure "Illegal function call" and changes nothing.
class Console {
public:
    Console(terminal::ScreenSink& sink, terminal::KeySource& keys);

    void clear_screen();
    void set_colours(float foreground, float background);
    void set_colours(const Colours& colours) { set_colours(colours.foreground, colours.background); }
    void move_cursor(float row, float column);
    void print_text(std::string_view text);
    void print_line(std::string_view text);
    // Print line, and the cells its characters were written into appended
    // to `written`, in the order they were written.
    void print_line(std::string_view text, std::vector<CellRun>& written);
    void print_number(float number);
    std::string character_from_code(float code) const;
    std::string character_run(float count, float code) const;
    std::string character_run(float count, std::string_view text) const;
    int read_screen_cell(float row, float column) const;
    std::string poll_key();

    // A loop on poll_key until a key comes, blocking in the OS between
    // polls instead of spinning.
    std::string wait_key();

    // The PC speaker.
    void beep();

    // The visible text cursor: hidden except while an entry is typed.
    void show_cursor(terminal::CursorShape shape);
    void hide_cursor() { show_cursor(terminal::CursorShape::Hidden); }

    // Whatever is not painted yet is painted now.
    void flush();

    // How many times rows 1..24 have moved up by one since the console
    // began.
    std::uint64_t scrolls() const noexcept { return scrolls_; }
    // The row where what stood on `row` when scrolls() was `then` stands
    // now: rows 1..24 move up one row with each scroll, row 25 stays put.
    // 0 when it has gone over the top.
    int row_after_scrolls(int row, std::uint64_t then) const noexcept;

    const terminal::Frame& frame() const noexcept { return frame_; }
    int cursor_row() const noexcept { return row_; }
    int cursor_column() const noexcept { return column_; }  // 1..81
    unsigned char attribute() const noexcept { return attribute_; }
    terminal::KeySource& keys() noexcept { return keys_; }

private:
    void write(std::string_view text);
    void put(unsigned char code);
    void control(unsigned char code);
    void line_end();
    void scroll();
    void blank_rows(int first, int last);
    void changed();
    void written(int first_column, int count);

    terminal::ScreenSink& sink_;
    terminal::KeySource& keys_;
    terminal::Frame frame_{};
    int row_ = 1;
    int column_ = 1;  // 81: past the last column, after a character in column 80
    unsigned char attribute_ = 0x07;
    std::uint64_t scrolls_ = 0;
    std::vector<CellRun>* written_ = nullptr;  // set while a print reports its cells
};

// Rows 1..24 scroll: a line end on row 24 or 25 moves them up by one, and
// row 25 never moves. A screen that must stay put ends its lines on rows 1
// to kLastSteadyRow.
inline constexpr int kScrollBottom = 24;
inline constexpr int kLastSteadyRow = kScrollBottom - 1;

// Round half to even, as every numeric argument of the console layer is.
int round_argument(float value);

// Whether the text holds a character that print text takes as a control
// (codes 7, 9..13, 28..31) rather than showing its glyph.
bool holds_control(std::string_view text) noexcept;

// The room for print line at that row and column (1..80) to write cells of
// that row only, from that column on, and move nothing: the columns left on
// the row, where the line end after the text does not scroll (rows 1..23);
// -1 where every print line scrolls or the place is off the screen. A text
// no longer than the room that holds no control stays on the row.
int line_room(int row, int column) noexcept;

// Moves the cursor to the place and prints the text with a line end.
void print_line_at(Console& console, float row, float column, std::string_view text);

}  // namespace tollog::screenkit
