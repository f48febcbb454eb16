#include "terminal/process/raw_mode.hpp"

#include <unistd.h>

#include <cerrno>

namespace tollog::terminal {

RawMode::RawMode(int fd, bool suspend_by_terminal) : fd_(fd) {
    if (!::isatty(fd) || ::tcgetattr(fd, &saved_) != 0) return;
    raw_ = saved_;
    raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // A suspend character that the modes found make a signal of.
    const bool suspends = (saved_.c_lflag & ISIG) && saved_.c_cc[VSUSP] != _POSIX_VDISABLE;
    if (suspend_by_terminal && suspends) {
        raw_.c_lflag |= ISIG | NOFLSH;
        raw_.c_cc[VINTR] = _POSIX_VDISABLE;
        raw_.c_cc[VQUIT] = _POSIX_VDISABLE;
        suspends_by_signal_ = true;
    }
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    active_ = set_modes(fd, raw_);
}

RawMode::~RawMode() {
    if (active_) set_modes(fd_, saved_);
}

// A signal that ends the program interrupts a wait for the output to drain:
// the modes are set all the same.
bool RawMode::set_modes(int fd, const termios& modes) noexcept {
    for (;;) {
        if (::tcsetattr(fd, TCSADRAIN, &modes) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace tollog::terminal
