#pragma once

#include <termios.h>

#include <optional>

namespace tollog::terminal {

// Raw mode turns off the signals that keys make, so the terminal's suspend
// character (normally Ctrl+Z) arrives as a byte. This is the byte that
// stops the program as the terminal would have: the suspend character of
// the modes found at the start, or nothing where those modes have none
// (stty susp undef) or make no signals from keys at all (stty -isig).
std::optional<unsigned char> suspend_character(const termios& modes) noexcept;

}  // namespace tollog::terminal
