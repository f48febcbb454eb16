#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace tollog::terminal {

// What a signal handler needs to give the terminal back, or to take it over
// again after a stop. Built by the program beforehand: a handler only
// writes bytes and sets terminal modes.
struct TerminalHandover {
    int output_fd = -1;
    std::string_view restore;  // bytes that give the screen back (kept as a copy)
    std::string_view resume;   // bytes that take it over again (kept as a copy)
    int tty_fd = -1;           // the keyboard's terminal, or -1 (keys from a pipe)
    termios saved{};           // modes to give back
    termios raw{};             // modes to take over with
};

// The signals of a terminal program, for the lifetime of the object (one at
// a time in a process):
// - SIGTERM, SIGHUP, SIGINT, SIGQUIT are noted and wake the key wait; the
//   program then unwinds (termination()). A second one before that gives
//   the terminal back and dies at once. One that was ignored when the
//   watch began (nohup) stays ignored.
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT give the terminal back, then
//   the process dies by the same signal.
// - SIGTSTP gives the terminal back and stops; SIGCONT takes it over again
//   and asks for a full repaint.
// - SIGWINCH asks for a new window size and a full repaint.
// - SIGPIPE is ignored: a closed output shows as a failed write.
class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The handover the handlers use from now on; its bytes are copied
    // (and cut at kMaxHandoverBytes, far more than they need).
    static constexpr std::size_t kMaxHandoverBytes = 256;
    void set_handover(const TerminalHandover& handover) noexcept;

    // Readable when a signal has come: poll it beside the keyboard.
    int wake_fd() const noexcept { return wake_[0]; }

    // The terminating signal that came, or 0.
    static int termination() noexcept;
    // True once after a SIGWINCH or SIGCONT: the window has to be measured
    // and the picture painted in full.
    static bool take_repaint() noexcept;

    // Gives the terminal back with the handover, once: neither a handler
    // nor a second call does it again.
    static void give_back() noexcept;

    // Empties the wake-up pipe.
    void drain() noexcept;

private:
    int wake_[2]{-1, -1};
};

}  // namespace tollog::terminal
