/*
 * Switches a terminal to byte-by-byte input without echo, and puts the saved modes back on
 * destruction when active_ is set.
 */
#include "terminal/raw_mode.hpp"

#include <unistd.h>

namespace tollog::terminal {

RawMode::RawMode(int fd) : fd_(fd) {
    if (!::isatty(fd) || ::tcgetattr(fd, &saved_) != 0) return;
    raw_ = saved_;
    raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // Without ISIG, Ctrl+C arrives as a byte instead of raising SIGINT.
    raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(fd, TCSADRAIN, &raw_) == 0;
}

RawMode::~RawMode() {
    if (active_) ::tcsetattr(fd_, TCSADRAIN, &saved_);
}

}  // namespace tollog::terminal
