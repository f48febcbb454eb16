#pragma once

#include <signal.h>

#include <cstddef>
#include <functional>

#include "terminal/process/signal_table.hpp"
#include "terminal/process/terminal_handover.hpp"

namespace tollog::terminal {

// Which of the rules a watch takes on.
enum class SignalScope {
    // All of them: the full-screen program.
    Terminal,
    // A command for scripts, which has no terminal: the signals that end
    // or crash the program, and the file size limit; the stop, the
    // continue and the resize keep their defaults, and so does SIGPIPE, as
    // for any filter (a closed pipe ends the command).
    Command,
};

// The signals of a terminal program, handled by the rules of signal_role
// for the lifetime of the object (one at a time in a process). Handlers
// only note what came and wake the main path through a pipe; every change
// of terminal modes for a stop or a continue is made on the main path
// (attend), where no other signal can come between its steps.
class SignalWatch {
public:
    explicit SignalWatch(SignalScope scope = SignalScope::Terminal);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The handover used from now on; its bytes are copied (and cut at
    // kMaxHandoverBytes: KeptHandover).
    static constexpr std::size_t kMaxHandoverBytes = KeptHandover::kMaxBytes;
    void set_handover(const TerminalHandover& handover) noexcept;

    // Readable when a signal has come: poll it beside what is waited for.
    int wake_fd() const noexcept { return wake_[0]; }

    // The terminating signal that came, or 0.
    static int termination() noexcept;
    // True when a signal waits for attend().
    static bool pending() noexcept;
    // On the main path: a terminating signal ends the program
    // (ProgramExit, 128 + n); a stop gives the terminal back, stops the
    // process and, once it is continued, takes the terminal over again; a
    // continue takes it over again. Either asks for a full repaint.
    static void attend();
    // Called on the main path before each stop gives the terminal back:
    // the keys typed before the stop are taken there, so that the shell
    // that gets the terminal does not read them. An empty hook removes it.
    static void before_stop(std::function<void()> hook);
    // A stop as if SIGTSTP had come, of the whole process group (as the
    // terminal's suspend character stops it): carried out by attend().
    static void request_group_stop() noexcept;
    // True once after a resize or a continue: the window has to be measured
    // and the picture painted in full.
    static bool take_repaint() noexcept;
    static bool repaint_pending() noexcept;

    // Gives the terminal back with the handover, once: neither a handler
    // nor a second call does it again.
    static void give_back() noexcept;

    // Empties the wake-up pipe of the watch that is on, if any.
    static void drain() noexcept;
    // The wake-up pipe's end to poll, or -1 when no watch is on.
    static int active_wake_fd() noexcept;

private:
    int wake_[2]{-1, -1};
};

// The signals that end the program held back (blocked) for the life of
// the object, and taken by their handlers as it ends: two system calls
// that must not be parted by a signal (a name given to a new file and that
// name renamed over the earlier one) are done before the handler runs,
// and the next look at the signals acts on it. Crashes are not held back.
class TerminationHeld {
public:
    TerminationHeld() noexcept;
    ~TerminationHeld();
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;

private:
    sigset_t previous_{};
};

// Dies by the signal as its default action has it (a calling shell sees
// the signal, not a status), with no handler of the program in the way.
// For the end of a command, once its work has unwound.
[[noreturn]] void die_by_signal(int signal) noexcept;

}  // namespace tollog::terminal
