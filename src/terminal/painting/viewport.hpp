#pragma once

#include <algorithm>
#include <optional>

#include "terminal/painting/frame.hpp"
#include "terminal/painting/window_size.hpp"

namespace tollog::terminal {

// The part of the terminal the picture may use: its top-left corner, at
// most 25 rows by 80 columns, less when the window is smaller.
struct Viewport {
    int rows = kRows;
    int columns = kColumns;
    // True when the terminal's window is wider than the viewport, so that
    // writing the viewport's last column leaves the cursor one column on
    // (autowrap is off, and a terminal's last column keeps the cursor).
    bool room_on_the_right = false;

    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The part of a window the picture uses; the full 25x80 when the size is
// unknown (output to a file or a pipe).
inline Viewport viewport_for(std::optional<WindowSize> size) noexcept {
    if (!size) return Viewport{};
    return Viewport{std::min(size->rows, kRows), std::min(size->columns, kColumns), size->columns > kColumns};
}

// True when the window cannot show the whole 25x80 picture.
inline bool too_small(const Viewport& viewport) noexcept {
    return viewport.rows < kRows || viewport.columns < kColumns;
}

}  // namespace tollog::terminal
