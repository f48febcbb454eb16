/*
 * Reads the suspend byte from modes that must predate raw mode, since without ISIG the answer is
 * nothing.
 */
#include "terminal/keys/suspend_key.hpp"

#include <unistd.h>

namespace tollog::terminal {

std::optional<unsigned char> suspend_character(const termios& modes) noexcept {
    if (!(modes.c_lflag & ISIG)) return std::nullopt;
    const cc_t character = modes.c_cc[VSUSP];
    if (character == _POSIX_VDISABLE) return std::nullopt;
    return static_cast<unsigned char>(character);
}

}  // namespace tollog::terminal
