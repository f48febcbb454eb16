#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "terminal/terminfo/terminal_description.hpp"

namespace tollog::testing {

// The description of a terminal type from this machine's terminfo
// database. A type that is not installed fails the test: the entries of the
// emulators come with Debian's ncurses-term (st, mlterm, alacritty, ...)
// and kitty-terminfo.
inline std::optional<terminal::TerminalDescription> installed_description(const std::string& term) {
    auto description = terminal::read_terminal_description(term);
    if (!description) ADD_FAILURE() << "no terminfo entry for " << term << " (apt-get install ncurses-term)";
    return description;
}

}  // namespace tollog::testing
