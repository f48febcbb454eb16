/*
 * Hands the terminal over in both directions: a byte string goes to the output and a set of modes
 * to the keyboard's terminal, in opposite orders for giving back and taking again. Failures are
 * dropped, since neither caller gets a result. The termination flag is read anew on each round of
 * the write loop, so a signal that arrives midway shortens the wait.
 */
#include "terminal/process/terminal_handover.hpp"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tollog::terminal {
namespace {

// How long giving the terminal back may wait for an output nobody reads
// once a terminating signal has come; otherwise it waits as long as the
// output needs.
constexpr long kGiveBackPatienceMillis = 50;

long millis_now() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 345,678,901 ns give 2345.
    return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

void write_quietly(int fd, std::string_view bytes, const std::atomic<int>& termination) noexcept {
    // Counted from the start of the call, not from the signal: one that comes 60 ms in ends the
    // write at the next round.
    const long deadline = millis_now() + kGiveBackPatienceMillis;
    while (fd >= 0 && !bytes.empty()) {
        if (termination.load() != 0) {
            const long left = deadline - millis_now();
            if (left <= 0) return;
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return;
        }
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            // Waits in slices, so that the flag is looked at again even if the output stays full.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(kGiveBackPatienceMillis));
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

void set_modes(const TerminalHandover& handover, const termios& modes) noexcept {
    if (handover.tty_fd < 0) return;
    while (::tcsetattr(handover.tty_fd, TCSADRAIN, &modes) != 0 && errno == EINTR) {
    }
}

}  // namespace

void KeptHandover::keep(const TerminalHandover& handover) noexcept {
    auto copy = [](std::string_view bytes, char* buffer) {
        const std::size_t n = std::min(bytes.size(), kMaxBytes);
        std::copy_n(bytes.data(), n, buffer);
        return std::string_view(buffer, n);
    };
    // This copies the caller's views too; the next two lines must point them at the object's own
    // buffers.
    handover_ = handover;
    handover_.restore = copy(handover.restore, restore_);
    handover_.resume = copy(handover.resume, resume_);
}

void give_terminal_back(const TerminalHandover& handover, const std::atomic<int>& termination) noexcept {
    write_quietly(handover.output_fd, handover.restore, termination);
    set_modes(handover, handover.saved);
}

void take_terminal_again(const TerminalHandover& handover, const std::atomic<int>& termination) noexcept {
    set_modes(handover, handover.raw);
    write_quietly(handover.output_fd, handover.resume, termination);
}

}  // namespace tollog::terminal
