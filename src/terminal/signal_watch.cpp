/*
 * Keeps what signals leave behind in one static state that the handlers and the main path share. A
 * first terminating signal, a resize or a continue is noted there and a byte put in the wake-up
 * pipe; the main path picks the notes up through termination() and take_repaint(). Crashes, stops
 * and a second terminating signal give the terminal back inside the handler. Exchanges of the
 * taken_over flag make a give-back or a take-over happen once, whichever path asks first.
 */
#include "terminal/signal_watch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>

namespace tollog::terminal {
namespace {

constexpr int kTerminating[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashing[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kOthers[] = {SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE};

// Signals are the process's, so what their handlers use is too.
struct SharedState {
    std::atomic<int> termination{0};
    std::atomic<bool> repaint{false};
    std::atomic<bool> taken_over{false};
    int wake_fd = -1;
    TerminalHandover handover;  // its views point into the two buffers
    char restore[SignalWatch::kMaxHandoverBytes];
    char resume[SignalWatch::kMaxHandoverBytes];
    // One slot per handled signal, 4 + 5 + 4 = 13, filled and read back in the order of the three
    // lists.
    struct sigaction previous[std::size(kTerminating) + std::size(kCrashing) + std::size(kOthers)];
};
SharedState state;

// A lock would deadlock a handler that interrupts the code holding it.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void write_quietly(int fd, std::string_view bytes) noexcept {
    while (fd >= 0 && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0)
            bytes.remove_prefix(static_cast<std::size_t>(n));
        else if (!(n < 0 && errno == EINTR))
            return;
    }
}

// The pipe does not block: when it is full the new byte is lost, but those already in it keep it
// readable.
void wake() noexcept {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(state.wake_fd, &byte, 1);
}

void give_back_once() noexcept {
    if (!state.taken_over.exchange(false)) return;
    write_quietly(state.handover.output_fd, state.handover.restore);
    if (state.handover.tty_fd >= 0) ::tcsetattr(state.handover.tty_fd, TCSADRAIN, &state.handover.saved);
}

void take_again() noexcept {
    if (state.taken_over.exchange(true)) return;
    if (state.handover.tty_fd >= 0) ::tcsetattr(state.handover.tty_fd, TCSADRAIN, &state.handover.raw);
    write_quietly(state.handover.output_fd, state.handover.resume);
}

// Dies by the signal, as if no handler had been there.
void die_by(int signal) noexcept {
    ::signal(signal, SIG_DFL);
    // The signal is blocked while its own handler runs, so raise would only leave it pending; once
    // unblocked, it takes effect before raise returns.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

void on_termination(int signal) {
    // The interrupted code may be about to read errno, which the write in wake can change.
    const int saved_errno = errno;
    int none = 0;
    // Only the change from 0 succeeds: a first SIGTERM stores 15, and a SIGINT after it finds 15
    // and takes the branch.
    if (!state.termination.compare_exchange_strong(none, signal)) {
        // The program has not unwound since the first one: leave at once.
        give_back_once();
        die_by(signal);
    }
    wake();
    errno = saved_errno;
}

void on_crash(int signal) {
    give_back_once();
    die_by(signal);
}

void on_stop(int) {
    const int saved_errno = errno;
    give_back_once();
    // The process stops inside this call. When SIGCONT comes, on_continue can run first; its
    // take_again sets taken_over, and the one below then does nothing.
    die_by(SIGTSTP);
    // Continued, or never stopped (a process group without a shell that
    // could continue it drops the stop): the terminal is ours again either
    // way, and the next stop is ours to handle.
    take_again();
    state.repaint.store(true);
    wake();
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &action, nullptr);
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    take_again();
    state.repaint.store(true);
    wake();
    errno = saved_errno;
}

void on_window_change(int) {
    const int saved_errno = errno;
    state.repaint.store(true);
    wake();
    errno = saved_errno;
}

// The crash signals stay out: a fault raised while its signal is blocked kills the process without
// running on_crash.
sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kTerminating) sigaddset(&set, s);
    for (int s : kOthers) sigaddset(&set, s);
    return set;
}

}  // namespace

SignalWatch::SignalWatch() {
    if (::pipe(wake_) == 0) {
        for (int fd : wake_) {
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    state.wake_fd = wake_[1];
    state.termination.store(0);
    state.repaint.store(false);

    std::size_t slot = 0;
    auto install = [&slot](int signal, void (*handler)(int)) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, &state.previous[slot++]);
    };
    // A terminating signal ignored from the start (as under nohup) stays
    // ignored.
    for (int s : kTerminating) {
        ::sigaction(s, nullptr, &state.previous[slot]);
        // The slot is filled but still passed over, so that the destructor's count stays in step.
        if (state.previous[slot].sa_handler == SIG_IGN)
            ++slot;
        else
            install(s, on_termination);
    }
    for (int s : kCrashing) install(s, on_crash);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
    install(SIGWINCH, on_window_change);
    install(SIGPIPE, SIG_IGN);
}

SignalWatch::~SignalWatch() {
    std::size_t slot = 0;
    for (int s : kTerminating) ::sigaction(s, &state.previous[slot++], nullptr);
    for (int s : kCrashing) ::sigaction(s, &state.previous[slot++], nullptr);
    for (int s : kOthers) ::sigaction(s, &state.previous[slot++], nullptr);
    state.taken_over.store(false);
    state.termination.store(0);
    state.wake_fd = -1;
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void SignalWatch::set_handover(const TerminalHandover& handover) noexcept {
    // No handler may see the handover half written.
    const sigset_t set = handled_signals();
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &set, &previous);
    auto keep = [](std::string_view bytes, char* buffer) {
        const std::size_t n = std::min(bytes.size(), kMaxHandoverBytes);
        std::copy_n(bytes.data(), n, buffer);
        return std::string_view(buffer, n);
    };
    state.handover = handover;
    // The assignment above copied views of the caller's bytes; these point into the static buffers
    // instead, which outlive the call.
    state.handover.restore = keep(handover.restore, state.restore);
    state.handover.resume = keep(handover.resume, state.resume);
    state.taken_over.store(handover.output_fd >= 0);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

int SignalWatch::termination() noexcept { return state.termination.load(std::memory_order_relaxed); }

// The plain load spares the usual call the costlier exchange, which clears the request so that one
// caller gets it.
bool SignalWatch::take_repaint() noexcept {
    return state.repaint.load(std::memory_order_relaxed) && state.repaint.exchange(false);
}

void SignalWatch::give_back() noexcept { give_back_once(); }

// Reads until the non-blocking pipe is empty and read fails; the notes in the shared state stay as
// they are.
void SignalWatch::drain() noexcept {
    char buffer[64];
    while (::read(wake_[0], buffer, sizeof buffer) > 0) {
    }
}

}  // namespace tollog::terminal
