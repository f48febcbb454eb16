#pragma once

#include <array>
#include <cstdint>

namespace tollog::terminal {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// The attribute byte of a cell: bit 7 blink, bits 6..4 the background
// (PC colour 0..7), bits 3..0 the foreground (PC colour 0..15).
inline constexpr std::uint8_t kBlinkBit = 0x80;

constexpr std::uint8_t make_attribute(int foreground, int background, bool blink) noexcept {
    return static_cast<std::uint8_t>((blink ? kBlinkBit : 0u) |
                                     (static_cast<unsigned>(background) & 7u) << 4 |
                                     (static_cast<unsigned>(foreground) & 15u));
}
constexpr int foreground_of(std::uint8_t attribute) noexcept { return attribute & 0x0F; }
constexpr int background_of(std::uint8_t attribute) noexcept { return (attribute >> 4) & 0x07; }
constexpr bool blinks(std::uint8_t attribute) noexcept { return (attribute & kBlinkBit) != 0; }

// One character cell of the PC text screen: a code page 437 character code
// and its attribute byte.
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
