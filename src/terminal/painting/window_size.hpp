#pragma once

#include <optional>

namespace tollog::terminal {

struct WindowSize {
    int rows;
    int columns;
};

// The size of the terminal window behind fd, if fd is a terminal that
// knows it.
std::optional<WindowSize> window_size(int fd) noexcept;

}  // namespace tollog::terminal
