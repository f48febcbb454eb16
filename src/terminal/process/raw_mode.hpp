#pragma once

#include <termios.h>

namespace tollog::terminal {

// The keyboard's terminal in raw mode for the lifetime of the object: no
// echo, no line editing, no signals or flow control from keys, no CR/NL
// translation of input, each byte delivered as it comes. The modes found at
// the start are restored on destruction.
class RawMode {
public:
    // Does nothing (active() false) when fd is no terminal. With
    // `suspend_by_terminal`, and where the modes found have a suspend
    // character that makes a signal, that one key stays a
    // signal (SIGTSTP from the terminal, at any moment, whatever the
    // program is doing): ISIG stays on with the interrupt and quit
    // characters turned off, so that Ctrl+C and Ctrl+\ still arrive as
    // bytes, and NOFLSH keeps the keys typed before it queued.
    explicit RawMode(int fd, bool suspend_by_terminal = false);
    ~RawMode();
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

    bool active() const noexcept { return active_; }
    // Whether the suspend character is the terminal's signal, not a byte.
    bool suspends_by_signal() const noexcept { return active_ && suspends_by_signal_; }
    // The modes to go back to, for a restore that cannot wait for the
    // destructor (a signal handler).
    const termios& saved() const noexcept { return saved_; }
    const termios& raw() const noexcept { return raw_; }

private:
    static bool set_modes(int fd, const termios& modes) noexcept;

    int fd_;
    bool active_ = false;
    bool suspends_by_signal_ = false;
    termios saved_{};
    termios raw_{};
};

}  // namespace tollog::terminal
