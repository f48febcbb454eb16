#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string_view>

namespace tollog::terminal {

// What giving the terminal back, or taking it over again after a stop,
// needs. Built by the program beforehand, so that a signal handler only
// writes bytes and sets terminal modes.
struct TerminalHandover {
    int output_fd = -1;
    std::string_view restore;  // bytes that give the screen back (kept as a copy)
    std::string_view resume;   // bytes that take it over again (kept as a copy)
    int tty_fd = -1;           // the keyboard's terminal, or -1 (keys from a pipe)
    termios saved{};           // modes to give back
    termios raw{};             // modes to take over with
};

// A handover whose bytes are copies in buffers of its own, cut at kMaxBytes
// (room for the restore after a whole screen of blinking cells shown
// again), so that a signal handler reads none of the program's strings.
class KeptHandover {
public:
    static constexpr std::size_t kMaxBytes = 16384;

    // Not async-signal-safe: the caller keeps the handlers from seeing it
    // half written.
    void keep(const TerminalHandover& handover) noexcept;
    const TerminalHandover& handover() const noexcept { return handover_; }

private:
    TerminalHandover handover_;  // its views point into the two buffers
    char restore_[kMaxBytes];
    char resume_[kMaxBytes];
};

// Async-signal-safe, both. The output is waited for while it is full, as
// long as it needs while `termination` is 0, but not for long once it is
// not: an output nobody reads must not keep an ending program alive.
//
// Gives the screen back, then the modes found at the start.
void give_terminal_back(const TerminalHandover& handover, const std::atomic<int>& termination) noexcept;
// Sets the program's modes again, then takes the screen over again.
void take_terminal_again(const TerminalHandover& handover, const std::atomic<int>& termination) noexcept;

}  // namespace tollog::terminal
