#pragma once

#include "terminal/frame.hpp"
#include "terminal/painter.hpp"

namespace tollog::terminal {

// True when the window cannot show the whole 25x80 picture.
inline bool too_small(const Viewport& viewport) noexcept {
    return viewport.rows < kRows || viewport.columns < kColumns;
}

// The picture as a too small window shows it: the last visible row says
// that the program needs 80x25 (as much of it as fits), over the cells that
// would be there.
Frame with_small_window_note(const Frame& frame, const Viewport& viewport);

}  // namespace tollog::terminal
