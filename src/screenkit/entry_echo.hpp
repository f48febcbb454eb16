#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "screenkit/console.hpp"

namespace tollog::screenkit {

// The echo of an entry on the screen. The entry begins at the console cursor
// as it stands when the echo is made (right behind the "? " prompt) and runs
// on like printed text: from its first column to column 80, then on from
// column 1 of the next row, as many rows as it needs (an entry of 255
// characters takes at most five rows, counting the prompt's). A new row is
// made with the console's own line end, so an entry that grows past row 24
// (or past row 25) scrolls rows 1..24 up exactly as printed text would; the
// echo remembers where each of its rows went, rows 1..24 moving up with the
// scroll and row 25 staying put, and never writes outside them.
//
// Each change is echoed by rewriting only the cells from the first changed
// character on; cells the entry no longer covers become blanks in the current
// colours. Rows once made stay part of the echo until it ends.
//
// The console cursor is kept where the next typed character goes. When that
// is just past a full row and the next row is not made yet, it is left in
// column 81, as after printing into column 80: the visible cursor stands in
// column 80 and nothing scrolls until a character follows.
class EntryEcho {
public:
    explicit EntryEcho(Console& console);

    // Shows text (the whole entry) and puts the cursor at index cursor.
    void show(const std::string& text, std::size_t cursor);

    // The line end at the end of the entry: from the row of its last
    // character (the prompt's row when it is empty), wherever the cursor is.
    void end_line();

private:
    std::size_t line_of(std::size_t index) const;
    int column_of(std::size_t index) const;
    void make_lines_through(std::size_t line);
    void draw(const std::string& text, std::size_t first, std::size_t last);
    void place_cursor(const std::string& text, std::size_t cursor);

    Console& console_;
    int start_column_;       // 1..81: 81 when the prompt ended in column 80
    std::vector<int> rows_;  // screen row of each line; line 0 holds the prompt
    std::string shown_;
};

}  // namespace tollog::screenkit
