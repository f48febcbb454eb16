/*
 * Asks the terminal driver for a window's size and limits it to the picture's.
 */
#include "terminal/window_size.hpp"

#include <sys/ioctl.h>

#include <algorithm>

namespace tollog::terminal {

std::optional<WindowSize> window_size(int fd) noexcept {
    winsize size{};
    // The call can succeed and still report zeros, which count as an unknown size.
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
    return WindowSize{size.ws_row, size.ws_col};
}

Viewport viewport_for(std::optional<WindowSize> size) noexcept {
    if (!size) return Viewport{};
    // A 24x132 window gives 24, 80 and true; one exactly 80 wide gives false.
    return Viewport{std::min(size->rows, kRows), std::min(size->columns, kColumns), size->columns > kColumns};
}

}  // namespace tollog::terminal
