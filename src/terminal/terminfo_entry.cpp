#include "terminal/terminfo_entry.hpp"

// The header defines a macro for every capability's long name, so it stays
// in this file alone and is included last.
#include <term.h>

namespace tollog::terminal {
namespace {

// The library's look-ups take writable names but do not write them.
char* name_for_library(const char* name) { return const_cast<char*>(name); }

}  // namespace

TerminfoEntry::TerminfoEntry(const std::string& term) {
    if (term.empty()) return;
    int error = 0;
    // No file descriptor: nothing is measured, no terminal mode read. A
    // hardcopy entry is refused but loaded, error 1: it is found, and has
    // no cursor addressing. A generic one (unknown, dialup) comes back as
    // no entry at all.
    const bool loaded = setupterm(term.c_str(), -1, &error) == 0;
    found_ = loaded || (error == 1 && cur_term != nullptr);
}

TerminfoEntry::~TerminfoEntry() {
    if (found_) del_curterm(cur_term);
}

std::string TerminfoEntry::text(const char* name) const {
    if (!found_) return {};
    const char* value = tigetstr(name_for_library(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

bool TerminfoEntry::flag(const char* name) const { return found_ && tigetflag(name_for_library(name)) > 0; }

int TerminfoEntry::number(const char* name) const {
    if (!found_) return 0;
    const int value = tigetnum(name_for_library(name));
    return value > 0 ? value : 0;
}

}  // namespace tollog::terminal
