#include "terminal/process/termination_check.hpp"

#include <poll.h>

#include "terminal/process/signal_watch.hpp"

namespace tollog::terminal {

void end_if_terminated() {
    if (SignalWatch::pending()) [[unlikely]]
        SignalWatch::attend();
}

bool repaint_due() noexcept { return SignalWatch::repaint_pending(); }

void wait_until_readable(int fd) {
    end_if_terminated();
    // The signal handlers write to the wake-up pipe after they have noted
    // the signal: one that comes after the look above still ends the poll.
    pollfd watched[2] = {{fd, POLLIN, 0}, {SignalWatch::active_wake_fd(), POLLIN, 0}};
    ::poll(watched, 2, -1);
    if (watched[1].revents & POLLIN) SignalWatch::drain();
    end_if_terminated();
}

}  // namespace tollog::terminal
