#pragma once

#include <signal.h>

#include <optional>
#include <span>

namespace tollog::terminal {

// What the program does with a signal while the watch is on.
enum class SignalRole {
    // Noted, and the program unwinds at the next look at the signals
    // (end_if_terminated): files closed, the terminal given back, status
    // 128 + n. A second one before that gives the terminal back, removes
    // the files of AbruptEndRemoval and dies by the signal at once. One
    // that was ignored when the watch began (nohup) stays ignored. No
    // system call restarts after it, so a read or write that waits ends.
    Ends,
    // The terminal given back and the files of AbruptEndRemoval removed in
    // the handler, then death by the same signal, as its default action
    // has it (a core where it dumps one).
    Crashes,
    // Noted; the main path gives the terminal back and stops.
    Stops,
    // Noted; the main path takes the terminal over again and paints the
    // picture anew.
    Continues,
    // Noted; the window is measured and painted anew.
    Resizes,
    // Ignored: a closed output, a file beyond the size limit, show as a
    // failed write (EPIPE, EFBIG).
    Ignored,
};

struct SignalRule {
    int signal;
    SignalRole role;
};

// The signals with a row of their own in the table; the real-time ones,
// whose numbers are known only at run time, have none (for_each_signal_rule
// adds them).
std::span<const SignalRule> listed_signal_rules() noexcept;

// Calls visit(signal, role) for every signal with a rule: the listed ones,
// then the real-time signals, which end the program as well.
template <class Visit>
void for_each_signal_rule(Visit&& visit) {
    for (const SignalRule& rule : listed_signal_rules()) visit(rule.signal, rule.role);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) visit(s, SignalRole::Ends);
}

// The rule for a signal: every signal whose default action would end the
// process (the real-time ones included), the stop, the continue and the
// resize. Nothing for a signal the watch leaves alone.
std::optional<SignalRole> signal_role(int signal) noexcept;

}  // namespace tollog::terminal
