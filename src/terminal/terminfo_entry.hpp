#pragma once

#include <string>

namespace tollog::terminal {

// One entry of the terminfo database, loaded through ncurses' terminfo
// library for the lifetime of the object (one at a time: the library keeps
// it as its current terminal). No terminal is touched or measured.
class TerminfoEntry {
public:
    explicit TerminfoEntry(const std::string& term);
    ~TerminfoEntry();
    TerminfoEntry(const TerminfoEntry&) = delete;
    TerminfoEntry& operator=(const TerminfoEntry&) = delete;

    // False when the database has no entry for the type, or only a generic
    // one that says nothing of the terminal (unknown, dialup, network).
    bool found() const noexcept { return found_; }

    // A capability by its short name ("cup", "kf1", "RGB"): a string (empty
    // when the entry lacks it), a flag, a number (0 when it lacks it).
    std::string text(const char* name) const;
    bool flag(const char* name) const;
    int number(const char* name) const;

private:
    bool found_ = false;
};

}  // namespace tollog::terminal
