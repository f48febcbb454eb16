#pragma once

#include <array>
#include <cstdint>

namespace tollog::terminal {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// One character cell of the PC text screen: a code page 437 character code
// and its attribute byte (bit 7 blink, bits 6..4 background, bits 3..0
// foreground).
struct Cell {
    std::uint8_t code = 32;
    std::uint8_t attribute = 0x07;

    friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

// The whole picture the terminal has to show: 25 rows of 80 cells and the
// visible text cursor. Rows and columns are counted from 1 in the accessors.
struct Frame {
    std::array<Cell, kRows * kColumns> cells{};
    int cursor_row = 1;     // 1..25
    int cursor_column = 1;  // 1..80 (the visible cursor never stands past 80)
    CursorShape cursor_shape = CursorShape::Hidden;

    Cell& at(int row, int column) noexcept { return cells[index(row, column)]; }
    const Cell& at(int row, int column) const noexcept { return cells[index(row, column)]; }

    static constexpr std::size_t index(int row, int column) noexcept {
        return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
    }
};

}  // namespace tollog::terminal
