#pragma once

#include <termios.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace tollog::terminal {

// What giving the terminal back, or taking it over again after a stop,
// needs. Built by the program beforehand, so that a signal handler only
// writes bytes and sets terminal modes.
struct TerminalHandover {
    int output_fd = -1;
    std::string_view restore;  // bytes that give the screen back (kept as a copy)
    std::string_view resume;   // bytes that take it over again (kept as a copy)
    int tty_fd = -1;           // the keyboard's terminal, or -1 (keys from a pipe)
    termios saved{};           // modes to give back
    termios raw{};             // modes to take over with
};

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

// The rule for a signal: every signal whose default action would end the
// process (the real-time ones included), the stop, the continue and the
// resize. Nothing for a signal the watch leaves alone.
std::optional<SignalRole> signal_role(int signal) noexcept;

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
    // kMaxHandoverBytes, room for the restore after a whole screen of
    // blinking cells shown again).
    static constexpr std::size_t kMaxHandoverBytes = 16384;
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

// Dies by the signal as its default action has it (a calling shell sees
// the signal, not a status), with no handler of the program in the way.
// For the end of a command, once its work has unwound.
[[noreturn]] void die_by_signal(int signal) noexcept;

}  // namespace tollog::terminal
