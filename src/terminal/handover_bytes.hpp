#pragma once

#include <optional>
#include <string>

#include "terminal/window_size.hpp"

namespace tollog::terminal {

// The bytes that give the screen back: colours, cursor shape and
// visibility, autowrap as a shell expects them, and the cursor below the
// picture so that the prompt comes back under it without erasing it (row 26
// of a taller window, else a line end on the last row). `size_before` is
// the window's size to ask back for, if it was asked to grow.
std::string restore_bytes(std::optional<WindowSize> size, std::optional<WindowSize> size_before);

// The bytes that take the screen over, at the start and after a stop.
std::string takeover_bytes();

}  // namespace tollog::terminal
