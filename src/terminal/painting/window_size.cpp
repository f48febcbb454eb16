/*
 * Asks the kernel for a terminal's size, taking a zero row or column count as unknown, like a
 * failed call.
 */
#include "terminal/painting/window_size.hpp"

#include <sys/ioctl.h>

namespace tollog::terminal {

std::optional<WindowSize> window_size(int fd) noexcept {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
    return WindowSize{size.ws_row, size.ws_col};
}

}  // namespace tollog::terminal
