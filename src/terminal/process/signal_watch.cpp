#include "terminal/process/signal_watch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <iterator>

#include "terminal/process/abrupt_end_removal.hpp"
#include "terminal/process/job_control_events.hpp"
#include "terminal/process/program_exit.hpp"

namespace tollog::terminal {
namespace {

using enum SignalRole;

// Signals are the process's, so what their handlers use is too.
struct SharedState {
    std::atomic<int> termination{0};
    std::atomic<int> events{0};
    std::atomic<bool> repaint{false};
    std::atomic<bool> in_use{false};  // the terminal is the program's (handed over, not given back for good)
    std::atomic<bool> stop_group{false};  // the next stop is the whole process group's
    int wake_read_fd = -1;
    int wake_fd = -1;
    KeptHandover handover;
    std::function<void()> before_stop;  // the main path's only, never a handler's
    struct sigaction previous[NSIG];
    bool installed[NSIG];
};
SharedState state;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void restore_terminal() noexcept { give_terminal_back(state.handover.handover(), state.termination); }

void give_back_once() noexcept {
    if (state.in_use.exchange(false)) restore_terminal();
}

void wake() noexcept {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(state.wake_fd, &byte, 1);
}

// Dies by the signal, as if no handler had been there.
void die_by(int signal) noexcept {
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

void on_end(int signal) {
    const int saved_errno = errno;
    int none = 0;
    if (!state.termination.compare_exchange_strong(none, signal)) {
        // The program has not unwound since the first one: leave at once.
        give_back_once();
        AbruptEndRemoval::remove_all();
        die_by(signal);
    }
    wake();
    errno = saved_errno;
}

void on_crash(int signal) {
    give_back_once();
    AbruptEndRemoval::remove_all();
    die_by(signal);
}

// One step, whichever handler comes in between: a handler interrupted by
// another tries again with what that one left.
void change_events(int (*change)(int) noexcept) noexcept {
    int pending = state.events.load();
    while (!state.events.compare_exchange_weak(pending, change(pending))) {
    }
}

void note(int (*change)(int) noexcept) {
    const int saved_errno = errno;
    change_events(change);
    wake();
    errno = saved_errno;
}

void on_stop(int) { note(job_control::after_stop); }
void on_continue(int) { note(job_control::after_continue); }

void on_resize(int) {
    const int saved_errno = errno;
    state.repaint.store(true);
    wake();
    errno = saved_errno;
}

using Handler = void (*)(int);

Handler handler_for(SignalRole role) {
    switch (role) {
        case Ends:
            return on_end;
        case Crashes:
            return on_crash;
        case Stops:
            return on_stop;
        case Continues:
            return on_continue;
        case Resizes:
            return on_resize;
        case Ignored:
            return SIG_IGN;
    }
    return SIG_DFL;
}

// Every signal whose handler notes something: blocked while the main path
// changes what the handlers read.
sigset_t noting_signals() {
    sigset_t set;
    sigemptyset(&set);
    for_each_signal_rule([&set](int signal, SignalRole role) {
        if (role != Crashes && role != Ignored) sigaddset(&set, signal);
    });
    return set;
}

sigset_t only(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    return set;
}

// Mask for the length of the object.
class Blocked {
public:
    explicit Blocked(const sigset_t& set) { ::sigprocmask(SIG_BLOCK, &set, &previous_); }
    ~Blocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    Blocked(const Blocked&) = delete;
    Blocked& operator=(const Blocked&) = delete;

private:
    sigset_t previous_{};
};

// Gives the terminal back and stops the process as the default action of
// SIGTSTP does; returns once it is continued, or at once where a continue
// came after the stop being answered (or where the system drops the stop:
// a process group without a shell that could continue it).
//
// A continue that comes while this runs must still cancel the stop. The
// continue's handler stays free to note it, and the stop is first made a
// pending signal of the process, blocked: from then on a continue from
// anywhere discards it in the kernel, as it discards every pending stop.
// One noted before that is seen by the look after it, which then discards
// the stop itself.
void stop_here() {
    sigset_t blocked_here = noting_signals();
    sigdelset(&blocked_here, SIGCONT);
    const Blocked blocked(blocked_here);
    if (state.in_use.load()) restore_terminal();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &stop, &ours);
    // The group only once the terminal is back: its shell may take the
    // terminal as soon as the others have stopped.
    if (state.stop_group.exchange(false))
        ::kill(0, SIGTSTP);  // ours pending while blocked
    else
        ::raise(SIGTSTP);  // pending while blocked
    if (state.events.load() & job_control::kContinue) {
        // Ignoring a pending signal discards it.
        struct sigaction ignore = stop;
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGTSTP, &ignore, nullptr);
    } else {
        const sigset_t only_stop = only(SIGTSTP);
        ::sigprocmask(SIG_UNBLOCK, &only_stop, nullptr);  // stops here, unless discarded meanwhile
        ::sigprocmask(SIG_BLOCK, &only_stop, nullptr);
    }
    ::sigaction(SIGTSTP, &ours, nullptr);
}

// After a continue, the shell may have set its own modes: ours again.
void take_again() {
    const Blocked blocked(noting_signals());
    if (!state.in_use.load()) return;
    take_terminal_again(state.handover.handover(), state.termination);
}

bool in_scope(SignalScope scope, int signal, SignalRole role) noexcept {
    if (scope == SignalScope::Terminal) return true;
    return role == Ends || role == Crashes || signal == SIGXFSZ;
}

void end_if_terminated_now() {
    if (const int signal = state.termination.load()) throw ProgramExit(128 + signal);
}

}  // namespace

SignalWatch::SignalWatch(SignalScope scope) {
    if (::pipe(wake_) == 0) {
        for (int fd : wake_) {
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    state.wake_read_fd = wake_[0];
    state.wake_fd = wake_[1];
    state.termination.store(0);
    state.events.store(0);
    state.repaint.store(false);
    std::fill(std::begin(state.installed), std::end(state.installed), false);

    for_each_signal_rule([scope](int signal, SignalRole role) {
        if (!in_scope(scope, signal, role)) return;
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        // The stop's and the continue's handlers never interrupt each
        // other: each notes its signal whole before the other's turn, so
        // that the order noted is the order the kernel delivered them in.
        if (role == Stops || role == Continues) {
            sigaddset(&action.sa_mask, SIGTSTP);
            sigaddset(&action.sa_mask, SIGCONT);
        }
        // Only a signal that ends the program interrupts a system call for
        // good; the others let it go on.
        action.sa_flags = role == Ends ? 0 : SA_RESTART;
        action.sa_handler = handler_for(role);
        struct sigaction& previous = state.previous[signal];
        if (::sigaction(signal, nullptr, &previous) != 0) return;
        // A signal that ends the program but was ignored from the start (as
        // under nohup) stays ignored.
        if (role == Ends && previous.sa_handler == SIG_IGN) return;
        state.installed[signal] = ::sigaction(signal, &action, nullptr) == 0;
    });
}

SignalWatch::~SignalWatch() {
    for (int signal = 1; signal < NSIG; ++signal)
        if (state.installed[signal]) ::sigaction(signal, &state.previous[signal], nullptr);
    std::fill(std::begin(state.installed), std::end(state.installed), false);
    state.in_use.store(false);
    state.termination.store(0);
    state.events.store(0);
    state.before_stop = nullptr;
    state.wake_fd = state.wake_read_fd = -1;
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void SignalWatch::set_handover(const TerminalHandover& handover) noexcept {
    // No handler may see the handover half written.
    const Blocked blocked(noting_signals());
    state.in_use.store(false);  // nor a crash handler
    state.handover.keep(handover);
    state.in_use.store(handover.output_fd >= 0);
}

int SignalWatch::termination() noexcept { return state.termination.load(std::memory_order_relaxed); }

bool SignalWatch::pending() noexcept {
    return (state.termination.load(std::memory_order_relaxed) |
            state.events.load(std::memory_order_relaxed)) != 0;
}

void SignalWatch::attend() {
    for (;;) {
        end_if_terminated_now();
        const int events = state.events.exchange(0);
        if (events == 0) return;
        if (job_control::stops(events)) {
            if (state.before_stop) state.before_stop();
            stop_here();
            // The continue that ended the stop has been noted by now; the
            // taking over below is its answer.
            change_events(job_control::after_stopping);
        }
        // Stopped and continued, or continued after a stop from elsewhere:
        // unless the program is to end, the terminal is taken again.
        end_if_terminated_now();
        take_again();
        state.repaint.store(true);
    }
}

void SignalWatch::before_stop(std::function<void()> hook) { state.before_stop = std::move(hook); }

void SignalWatch::request_group_stop() noexcept {
    state.stop_group.store(true);
    on_stop(SIGTSTP);
}

bool SignalWatch::take_repaint() noexcept {
    return state.repaint.load(std::memory_order_relaxed) && state.repaint.exchange(false);
}

bool SignalWatch::repaint_pending() noexcept { return state.repaint.load(std::memory_order_relaxed); }

void SignalWatch::give_back() noexcept {
    const Blocked blocked(noting_signals());
    give_back_once();
}

void SignalWatch::drain() noexcept {
    char buffer[64];
    while (state.wake_read_fd >= 0 && ::read(state.wake_read_fd, buffer, sizeof buffer) > 0) {
    }
}

int SignalWatch::active_wake_fd() noexcept { return state.wake_read_fd; }

TerminationHeld::TerminationHeld() noexcept {
    sigset_t ending;
    sigemptyset(&ending);
    for_each_signal_rule([&ending](int signal, SignalRole role) {
        if (role == SignalRole::Ends) sigaddset(&ending, signal);
    });
    ::sigprocmask(SIG_BLOCK, &ending, &previous_);
}

TerminationHeld::~TerminationHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void die_by_signal(int signal) noexcept {
    die_by(signal);
    // A signal whose default is not to end (none of the table's) or that
    // stays blocked in the way: the status a shell would give it.
    ::_exit(128 + signal);
}

}  // namespace tollog::terminal
