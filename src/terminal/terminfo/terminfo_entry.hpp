#pragma once

#include <optional>
#include <string>

#include "terminal/terminfo/terminfo_file.hpp"

namespace tollog::terminal {

// One entry of the terminfo database, found where the terminfo library
// would look for it (TERMINFO, ~/.terminfo, TERMINFO_DIRS, then the
// system's directories) and read by the program itself, which checks it
// whole before it believes any of it. No terminal is touched or measured.
class TerminfoEntry {
public:
    explicit TerminfoEntry(const std::string& term);

    // False when the database has no entry for the type, or only a generic
    // one that says nothing of the terminal (unknown, dialup, network), or
    // the entry's file is damaged.
    bool found() const noexcept { return file_.has_value(); }
    // The file of an entry that was found damaged, or empty.
    const std::string& damaged_file() const noexcept { return damaged_; }

    // A capability by its short name ("cup", "kf1", "RGB"): a string (empty
    // when the entry lacks it), a flag, a number (0 when it lacks it).
    std::string text(const char* name) const;
    bool flag(const char* name) const;
    int number(const char* name) const;

private:
    std::optional<TerminfoFile> file_;
    std::string damaged_;
};

}  // namespace tollog::terminal
