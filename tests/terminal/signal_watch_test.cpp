#include "terminal/process/signal_watch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "terminal/process/job_control_events.hpp"
#include "terminal/process/program_exit.hpp"
#include "terminal/process/termination_check.hpp"

namespace tollog::terminal {
namespace {

// What the default action of a signal does, as the kernel shows it to a
// child that has no handler.
enum class DefaultAction { Ends, Stops, NothingVisible };

DefaultAction default_action(int signal) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A group of its own with a parent outside it: not orphaned, so
        // a stop signal stops it.
        ::setpgid(0, 0);
        rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::kill(::getpid(), signal);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return DefaultAction::Stops;
    }
    return WIFSIGNALED(status) ? DefaultAction::Ends : DefaultAction::NothingVisible;
}

// Runs `body` in a child process and returns its wait status.
int in_child(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// A regular file that stands for the terminal's output: what the program
// wrote to give the terminal back (R) and to take it again (U).
class OutputFile {
public:
    OutputFile() {
        char pattern[] = "/tmp/tollog-signal-XXXXXX";
        fd_ = ::mkstemp(pattern);
        ::unlink(pattern);
    }
    ~OutputFile() { ::close(fd_); }
    int fd() const noexcept { return fd_; }
    std::string bytes() const {
        std::string out;
        char buffer[4096];
        ssize_t n;
        for (off_t at = 0; (n = ::pread(fd_, buffer, sizeof buffer, at)) > 0; at += n)
            out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }

private:
    int fd_ = -1;
};

TerminalHandover handover_to(int output_fd, int tty_fd = -1) {
    TerminalHandover handover;
    handover.output_fd = output_fd;
    handover.restore = "R";
    handover.resume = "U";
    handover.tty_fd = tty_fd;
    return handover;
}

// Every signal whose default action ends the process has a rule that gives
// the terminal back first; of those that stop it, the terminal stop is the
// program's to handle (the background stops leave the terminal to its
// foreground job); a signal whose default does nothing visible is left
// alone, but for the resize and the continue.
TEST(SignalTable, EverySignalThatWouldEndTheProgramHasARule) {
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP) continue;
        if (signal > SIGSYS && signal < SIGRTMIN) continue;  // the C library's own
        SCOPED_TRACE(std::string(strsignal(signal)) + " (" + std::to_string(signal) + ")");
        const std::optional<SignalRole> role = signal_role(signal);
        switch (default_action(signal)) {
            case DefaultAction::Ends:
                ASSERT_TRUE(role.has_value());
                if (*role == SignalRole::Ignored)
                    EXPECT_TRUE(signal == SIGPIPE || signal == SIGXFSZ)
                        << "only a failed write takes their place";
                else
                    EXPECT_TRUE(*role == SignalRole::Ends || *role == SignalRole::Crashes);
                break;
            case DefaultAction::Stops:
                EXPECT_EQ(role, signal == SIGTSTP ? std::optional(SignalRole::Stops) : std::nullopt);
                break;
            case DefaultAction::NothingVisible:
                if (signal == SIGWINCH)
                    EXPECT_EQ(role, SignalRole::Resizes);
                else if (signal == SIGCONT)
                    EXPECT_EQ(role, SignalRole::Continues);
                else
                    EXPECT_EQ(role, std::nullopt);
                break;
        }
    }
}

// A signal that ends the program is only noted: the main path then ends
// it with 128 + n, and nothing has been given back before.
TEST(SignalTable, ASignalThatEndsIsNotedForTheMainPath) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                       SIGXCPU, SIGPOLL, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(signal);
        OutputFile output;
        SignalWatch watch;
        watch.set_handover(handover_to(output.fd()));
        EXPECT_NO_THROW(end_if_terminated());
        ::raise(signal);
        EXPECT_EQ(SignalWatch::termination(), signal);
        std::optional<int> status;
        try {
            end_if_terminated();
        } catch (const ProgramExit& exit) {
            status = exit.status();
        }
        EXPECT_EQ(status, 128 + signal);
        EXPECT_EQ(output.bytes(), "");
        SignalWatch::give_back();
        SignalWatch::give_back();
        EXPECT_EQ(output.bytes(), "R") << "given back once";
    }
}

// A crash, or a second signal that ends the program before it has
// unwound, gives the terminal back in the handler and dies by the signal.
TEST(SignalTable, ACrashOrASecondEndingSignalGivesBackAndDies) {
    const struct {
        const char* what;
        int first;  // 0: none
        int second;
    } cases[] = {
        {"segmentation fault", 0, SIGSEGV},
        {"abort", 0, SIGABRT},
        {"trap", 0, SIGTRAP},
        {"bad system call", 0, SIGSYS},
        {"SIGTERM twice", SIGTERM, SIGTERM},
        {"SIGUSR1, then SIGUSR2", SIGUSR1, SIGUSR2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OutputFile output;
        const int status = in_child([&] {
            rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            SignalWatch watch;
            watch.set_handover(handover_to(output.fd()));
            if (c.first) ::raise(c.first);
            ::raise(c.second);
            return 0;
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.second);
        EXPECT_EQ(output.bytes(), "R");
    }
}

// While terminating signals are held back, none is noted and a second one
// does not end the process at once; released, the one that came is noted
// for the main path. A crash is never held back.
TEST(SignalTable, HeldBackATerminatingSignalWaitsForTheRelease) {
    const int status = in_child([] {
        SignalWatch watch;
        bool noted_while_held = false;
        bool crash_held = false;
        {
            const TerminationHeld held;
            ::raise(SIGTERM);
            ::raise(SIGTERM);  // not held back, the second one would end it here
            noted_while_held = SignalWatch::termination() != 0;
            sigset_t mask;
            ::sigprocmask(SIG_BLOCK, nullptr, &mask);
            crash_held = sigismember(&mask, SIGSEGV) == 1;
        }
        if (noted_while_held || crash_held) return 1;
        return SignalWatch::termination() == SIGTERM ? 0 : 2;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Ignored: beyond the size limit a write fails with EFBIG (and the
// monthly log takes its failure path), a closed output fails with EPIPE.
TEST(SignalTable, TheSizeLimitAndAClosedOutputAreFailedWrites) {
    const int status = in_child([] {
        SignalWatch watch;
        char pattern[] = "/tmp/tollog-limit-XXXXXX";
        const int file = ::mkstemp(pattern);
        ::unlink(pattern);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool too_big =
            ::write(file, "0123456789", 10) == 4 && ::write(file, "x", 1) < 0 && errno == EFBIG;
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return 3;
        ::close(pipe_fds[0]);
        const bool closed = ::write(pipe_fds[1], "x", 1) < 0 && errno == EPIPE;
        return too_big && closed ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Under nohup, a hangup stays ignored.
TEST(SignalTable, ASignalIgnoredFromTheStartStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ::sigaction(SIGHUP, &ignore, &before);
    {
        SignalWatch watch;
        ::raise(SIGHUP);
        EXPECT_EQ(SignalWatch::termination(), 0);
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, &before, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << "given back as it was";
}

bool raw(int tty) {
    termios modes{};
    return ::tcgetattr(tty, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0;
}

// Builds the handover for a pseudo-terminal in cooked mode: raw is the
// program's own.
TerminalHandover handover_with_modes(int output_fd, int tty) {
    TerminalHandover handover = handover_to(output_fd, tty);
    ::tcgetattr(tty, &handover.saved);
    handover.saved.c_lflag |= ICANON | ECHO;
    handover.raw = handover.saved;
    handover.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    ::tcsetattr(tty, TCSANOW, &handover.raw);
    return handover;
}

// Starts a child in a process group of its own (not orphaned: a stop
// stops it) that runs body(tty, watch): the watch on, handed a
// pseudo-terminal in raw mode whose modes to give back are cooked.
// Returns the child's process id.
pid_t child_on_a_terminal(int output_fd, const std::function<int(int, SignalWatch&)>& body) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::setpgid(0, 0);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) ::_exit(3);
    const int tty = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    SignalWatch watch;
    watch.set_handover(handover_with_modes(output_fd, tty));
    ::_exit(body(tty, watch));
}

// A stop is noted by the handler and carried out on the main path: the
// terminal given back, the process stopped, and after the continue the
// terminal taken again and a full repaint asked for.
TEST(SignalTable, AStopIsCarriedOutOnTheMainPath) {
    OutputFile output;
    const pid_t child = child_on_a_terminal(output.fd(), [&](int tty, SignalWatch&) {
        ::raise(SIGTSTP);
        if (output.bytes() != "" || !raw(tty) || !SignalWatch::pending()) return 2;
        end_if_terminated();  // stops here until continued
        return output.bytes() == "RU" && raw(tty) && SignalWatch::take_repaint() ? 0 : 1;
    });
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_EQ(output.bytes(), "R") << "given back before the stop";
    ::kill(child, SIGCONT);
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// However stops, continues and resizes come, whenever the main path runs
// after its look at the signals the terminal is in the program's modes.
TEST(SignalTable, AStormOfStopsAndContinuesLeavesTheTerminalOurs) {
    OutputFile output;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = child_on_a_terminal(output.fd(), [&](int tty, SignalWatch&) {
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
        int cooked_while_running = 0;
        try {
            for (;;) {
                end_if_terminated();
                if (!raw(tty)) ++cooked_while_running;
            }
        } catch (const ProgramExit&) {
        }
        return cooked_while_running == 0 ? 0 : 1;
    });
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        for (int signal : {SIGTSTP, SIGWINCH, SIGCONT, SIGTSTP, SIGCONT, SIGWINCH}) ::kill(child, signal);
        ::kill(child, SIGCONT);
    }
    // On a loaded machine every stop of the storm may have come with its
    // continue before the child looked: one more stop, seen carried out.
    int status = 0;
    ::kill(child, SIGTSTP);
    for (int i = 0; i < 5000; ++i) {
        if (::waitpid(child, &status, WNOHANG | WUNTRACED) == child && WIFSTOPPED(status)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A stop noted last may still be carried out: continued until it ends.
    ::kill(child, SIGTERM);
    for (int i = 0; i < 5000; ++i) {
        ::kill(child, SIGCONT);
        if (::waitpid(child, &status, WNOHANG) == child && (WIFEXITED(status) || WIFSIGNALED(status))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the terminal was cooked while the program ran";
    // Each stop gave the terminal back once and took it again (a continue
    // from elsewhere takes it again too), but for the last one, after which
    // the program ended.
    const std::string bytes = output.bytes();
    EXPECT_NE(bytes.find('R'), std::string::npos);
    EXPECT_EQ(bytes.find("RR"), std::string::npos) << bytes;
    ::close(ready[0]);
    ::close(ready[1]);
    std::printf("%zu stops carried out\n",
                static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), 'R')));
}

// The stops (T) and continues (C) noted in the order they came: whether
// the process is to stop, whatever the main path has not yet looked at.
TEST(JobControlEvents, TheLastOfAStopAndAContinueDecides) {
    const struct {
        const char* signals;
        bool stops;
    } cases[] = {
        {"", false},    {"T", true},  {"C", false},  {"TC", false},
        {"CT", true},   {"TT", true}, {"TCT", true}, {"TCTCTCTCTCTCTCTCTCTCC", false},
        {"CCCT", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signals);
        int pending = 0;
        for (const char* s = c.signals; *s; ++s)
            pending = *s == 'T' ? job_control::after_stop(pending) : job_control::after_continue(pending);
        EXPECT_EQ(job_control::stops(pending), c.stops);
        // Any signal at all leaves something for the main path: at least
        // the terminal to take again and the picture to paint.
        EXPECT_EQ(pending != 0, *c.signals != 0);
    }
}

// Stopped and continued, the continue is answered; a stop noted after it
// stands.
TEST(JobControlEvents, AfterAStopOnlyALaterStopRemains) {
    using namespace job_control;
    EXPECT_EQ(after_stopping(after_continue(0)), 0);
    EXPECT_TRUE(stops(after_stopping(after_stop(after_continue(0)))));
    EXPECT_EQ(after_stopping(after_continue(after_stop(after_continue(0)))), 0);
}

// How a child ended: stopped (then killed), or its wait status.
struct Ending {
    bool stopped = false;
    int status = 0;
};

// A stop and a continue that both come before the main path looks: the
// continue cancels the stop, as the kernel's own rule for pending signals
// has it; the terminal is taken again (in case a stop from elsewhere gave it
// away) and painted anew. The other way round, the stop stands: the
// terminal given back, and taken again after the continue.
TEST(SignalTable, TheLastOfAStopAndAContinueDecides) {
    const struct {
        int first, second;
        bool stops;
        const char* output;
    } cases[] = {
        {SIGTSTP, SIGCONT, false, "U"},
        {SIGCONT, SIGTSTP, true, "RU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        OutputFile output;
        const pid_t child = child_on_a_terminal(output.fd(), [&](int tty, SignalWatch&) {
            ::raise(c.first);
            ::raise(c.second);
            end_if_terminated();
            return output.bytes() == c.output && raw(tty) && SignalWatch::take_repaint() ? 0 : 1;
        });
        int status = 0;
        ::waitpid(child, &status, WUNTRACED);
        EXPECT_EQ(WIFSTOPPED(status), c.stops);
        if (WIFSTOPPED(status)) {
            ::kill(child, SIGCONT);
            ::waitpid(child, &status, 0);
        }
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output.bytes();
    }
}

// The system call a process waits in, or -1 when it cannot be told.
long waiting_in(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/syscall");
    long number = -1;
    file >> number;
    return file ? number : -1;
}

// A continue that comes while the stop is being carried out, before the
// process has stopped: here while the terminal is given back into an
// output that is full. The stop is cancelled all the same.
TEST(SignalTable, AContinueWhileTheStopIsCarriedOutCancelsIt) {
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    ::fcntl(output[1], F_SETFL, O_NONBLOCK);
    std::size_t filled = 0;
    const std::string filler(4096, 'x');
    for (ssize_t n; (n = ::write(output[1], filler.data(), filler.size())) > 0;)
        filled += static_cast<std::size_t>(n);
    ::fcntl(output[1], F_SETFL, 0);

    const pid_t child = child_on_a_terminal(output[1], [&](int tty, SignalWatch&) {
        ::close(output[0]);
        ::raise(SIGTSTP);
        end_if_terminated();  // gives the terminal back into the full output
        return raw(tty) && SignalWatch::take_repaint() ? 0 : 1;
    });
    ::close(output[1]);
    long waiting = -1;
    for (int i = 0; i < 5000 && (waiting = waiting_in(child)) != SYS_write; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (waiting != SYS_write) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        GTEST_SKIP() << "cannot see the child wait in its write (/proc/pid/syscall)";
    }
    ::kill(child, SIGCONT);
    // Emptied until the child ends or stops.
    std::string bytes;
    Ending ending;
    for (int i = 0; i < 10000; ++i) {
        pollfd readable{output[0], POLLIN, 0};
        char buffer[8192];
        if (::poll(&readable, 1, 1) > 0) {
            const ssize_t n = ::read(output[0], buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
        }
        if (::waitpid(child, &ending.status, WNOHANG | WUNTRACED) == child) break;
    }
    if (WIFSTOPPED(ending.status)) {
        ending.stopped = true;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    // The child has gone: what it wrote last, up to the end of the pipe.
    char rest[8192];
    for (ssize_t n; (n = ::read(output[0], rest, sizeof rest)) > 0;)
        bytes.append(rest, static_cast<std::size_t>(n));
    ::close(output[0]);
    ASSERT_FALSE(ending.stopped) << "stopped after the continue";
    ASSERT_TRUE(WIFEXITED(ending.status)) << ending.status;
    EXPECT_EQ(WEXITSTATUS(ending.status), 0);
    EXPECT_EQ(bytes.substr(std::min(filled, bytes.size())), "RU");
}

}  // namespace
}  // namespace tollog::terminal
