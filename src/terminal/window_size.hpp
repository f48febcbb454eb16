#pragma once

#include <optional>

#include "terminal/painter.hpp"

namespace tollog::terminal {

struct WindowSize {
    int rows;
    int columns;
};

// The size of the terminal window behind fd, if fd is a terminal that
// knows it.
std::optional<WindowSize> window_size(int fd) noexcept;

// The part of a window the picture uses; the full 25x80 when the size is
// unknown (output to a file or a pipe).
Viewport viewport_for(std::optional<WindowSize> size) noexcept;

}  // namespace tollog::terminal
