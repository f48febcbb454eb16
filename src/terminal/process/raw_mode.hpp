#pragma once

#include <termios.h>

namespace tollog::terminal {

// The keyboard's terminal in raw mode for the lifetime of the object: no
// echo, no line editing, no signals or flow control from keys, no CR/NL
// translation of input, each byte delivered as it comes. The modes found at
// the start are restored on destruction.
class RawMode {
public:
    // Does nothing (active() false) when fd is no terminal.
    explicit RawMode(int fd);
    ~RawMode();
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

    bool active() const noexcept { return active_; }
    // The modes to go back to, for a restore that cannot wait for the
    // destructor (a signal handler).
    const termios& saved() const noexcept { return saved_; }
    const termios& raw() const noexcept { return raw_; }

private:
    static bool set_modes(int fd, const termios& modes) noexcept;

    int fd_;
    bool active_ = false;
    termios saved_{};
    termios raw_{};
};

}  // namespace tollog::terminal
