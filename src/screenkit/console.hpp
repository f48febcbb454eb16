#pragma once

#include <string>
#include <string_view>

#include "terminal/frame.hpp"
#include "terminal/key_source.hpp"
#include "terminal/screen_sink.hpp"

namespace tollog::screenkit {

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
    void move_cursor(float row, float column);
    void print_text(std::string_view text);
    void print_line(std::string_view text);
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

    terminal::ScreenSink& sink_;
    terminal::KeySource& keys_;
    terminal::Frame frame_{};
    int row_ = 1;
    int column_ = 1;  // 81: past the last column, after a character in column 80
    unsigned char attribute_ = 0x07;
};

// Round half to even, as every numeric argument of the console layer is.
int round_argument(float value);

// True when printing the text with the cursor in that column (1..80) writes
// only cells of the cursor's row, from that column on, and does nothing
// else: it fits the room left on the row and holds no control character.
bool stays_on_row(int column, std::string_view text);

}  // namespace tollog::screenkit
