#pragma once

#include "terminal/painting/frame.hpp"
#include "terminal/painting/viewport.hpp"

namespace tollog::terminal {

// The picture as a too small window shows it: the last visible row says
// that the program needs 80x25 (as much of it as fits), over the cells that
// would be there.
Frame with_small_window_note(const Frame& frame, const Viewport& viewport);

}  // namespace tollog::terminal
