// The read-ahead's thread never holds the program back: a terminating
// signal ends a reader whose thread waits in a read that never returns (a
// stalled file system), and a fault in the thread reaches the crash
// handler; either way the terminal is given back.
#include "timeacct/read_ahead.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "support/scratch_directory.hpp"
#include "terminal/process/program_exit.hpp"
#include "terminal/process/signal_watch.hpp"
#include "timeacct/line_source.hpp"

namespace tollog::timeacct {
namespace {

// The pipes of the injected reads: each tells on the first that it has
// begun; the stalled one then waits on the second, which nobody writes.
int g_began[2] = {-1, -1};
int g_never[2] = {-1, -1};

void tell_began() {
    const char began = 1;
    [[maybe_unused]] const ssize_t told = ::write(g_began[1], &began, 1);
}

ssize_t stalled_read(int, void*, std::size_t) {
    tell_began();
    char nothing;
    return ::read(g_never[0], &nothing, 1);
}

ssize_t faulting_read(int, void*, std::size_t) {
    tell_began();
    ::raise(SIGSEGV);
    errno = EIO;  // reached only where the fault is blocked in the thread
    return -1;
}

class ReadAheadThread : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ReadAhead::has_a_second_processor()) GTEST_SKIP() << "one processor: nothing is read ahead";
#if defined(__SANITIZE_THREAD__)
        // A child forked from the test that starts a thread of its own has
        // been seen to hang under load in this build only.
        GTEST_SKIP() << "built with ThreadSanitizer";
#endif
        dir_.write_file("TOLLOG.TIM", "3/01/87\r\nD CAPAL 00:00:01:02\r\n");
        ASSERT_EQ(::pipe(g_began), 0);
        ASSERT_EQ(::pipe(g_never), 0);
        char pattern[] = "/tmp/tollog-ahead-XXXXXX";
        output_ = ::mkstemp(pattern);
        ASSERT_GE(output_, 0);
        ::unlink(pattern);
    }
    void TearDown() override {
        for (int* fd : {&g_began[0], &g_began[1], &g_never[0], &g_never[1], &output_})
            if (*fd >= 0) ::close(std::exchange(*fd, -1));
    }

    // A child that reads the call log ahead with `read`, under a signal
    // watch whose give-back writes "R"; `then` is sent to it once the read
    // has begun (none for 0). Its wait status; one that hangs is ended after
    // a long while, so that the test fails rather than waits for ever.
    int run_child(ReadAhead::ReadCall read, int then) {
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            int status = 0;
            terminal::SignalWatch watch;
            terminal::TerminalHandover handover;
            handover.output_fd = output_;
            handover.restore = "R";
            watch.set_handover(handover);
            try {
                ReadOptions options;
                options.read_ahead_from = 0;
                options.read = read;
                LineSource reader(FileDescriptor(::open("TOLLOG.TIM", O_RDONLY | O_CLOEXEC)), "TOLLOG.TIM",
                                  options);
                reader.at_end();
            } catch (const terminal::ProgramExit& exit) {
                status = exit.status();
            } catch (...) {
                status = 1;
            }
            // The reader is gone by now, its thread ended or let go.
            terminal::SignalWatch::give_back();
            ::_exit(status);
        }
        EXPECT_GT(child, 0);
        char began = 0;
        EXPECT_EQ(::read(g_began[0], &began, 1), 1) << "the injected read never began";
        if (then != 0) ::kill(child, then);
        int status = 0;
        pid_t ended = 0;
        for (int tries = 0; tries < 2000 && ended == 0; ++tries) {
            ended = ::waitpid(child, &status, WNOHANG);
            if (ended == 0) ::usleep(10'000);
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the child did not end";
        }
        return status;
    }

    // What the child gave back to the terminal.
    std::string given_back() const {
        char bytes[8] = {};
        const ssize_t got = ::pread(output_, bytes, sizeof bytes, 0);
        return std::string(bytes, got > 0 ? static_cast<std::size_t>(got) : 0);
    }

    testing::ScratchDirectory dir_;
    int output_ = -1;
};

TEST_F(ReadAheadThread, ATerminatingSignalEndsAReaderWhoseReadNeverReturns) {
    const int status = run_child(stalled_read, SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(given_back(), "R");
}

TEST_F(ReadAheadThread, AFaultInTheThreadGoesThroughTheCrashHandler) {
    const int status = run_child(faulting_read, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(given_back(), "R");
}

}  // namespace
}  // namespace tollog::timeacct
