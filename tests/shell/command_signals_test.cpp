#include "shell/command_signals.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/scratch_directory.hpp"
#include "terminal/process/termination_check.hpp"
#include "timeacct/replacement_file.hpp"

namespace tollog::testing {
namespace {

using shell::ScriptResult;
using Way = timeacct::ReplacementFile::Way;

void set_action(int signal, void (*action)(int)) {
    struct sigaction wanted {};
    wanted.sa_handler = action;
    ::sigaction(signal, &wanted, nullptr);
}

// The status of a child process that runs the work under the commands'
// signal handling and then exits with the result's status. SIGINT at its
// default, as an interactive shell leaves it for a command.
int status_of_command(const std::function<ScriptResult()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        set_action(SIGINT, SIG_DFL);
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        const ScriptResult result = shell::run_answering_signals(work);
        if (!result.error.empty()) {
            [[maybe_unused]] const ssize_t n =
                ::write(STDERR_FILENO, result.error.data(), result.error.size());
        }
        ::_exit(result.status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// A terminating signal that comes while the monthly log is written: the
// work unwinds (the temporary file, named or not, goes with it), the
// earlier log stays, and the command dies by that signal. One that comes
// once the work is done ends it too.
TEST(CommandSignals, ATerminatingSignalUnwindsTheWorkAndEndsTheCommandByIt) {
    for (const Way way : {Way::Named, Way::Unnamed}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            for (const bool done : {false, true}) {
                SCOPED_TRACE(std::string(way == Way::Named ? "named, " : "unnamed, ") + ::strsignal(signal) +
                             (done ? ", after the work" : ", during the work"));
                ScratchDirectory dir;
                dir.write_file("TOLLOG03.LOG", "earlier\r\n");
                const int status = status_of_command([way, signal, done] {
                    if (done) {
                        ::raise(signal);
                        return ScriptResult{0, "done", ""};
                    }
                    timeacct::ReplacementFile file("TOLLOG03.LOG", {}, way);
                    [[maybe_unused]] const ssize_t n = ::write(file.fd(), "partial", 7);
                    ::raise(signal);
                    terminal::end_if_terminated();
                    file.put_in_place();
                    return ScriptResult{0, "made", ""};
                });
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
                EXPECT_EQ(dir.listing(), "TOLLOG03.LOG\n");
                EXPECT_EQ(dir.read_file("TOLLOG03.LOG"), "earlier\r\n");
            }
        }
    }
}

// The terminal's part of the signals is not the commands': a stop, a
// continue and a resize keep their defaults, and so does a closed pipe,
// which ends the command as any filter; beyond the size limit a write
// fails instead. A hangup ignored from the start (nohup) stays ignored.
TEST(CommandSignals, OnlyTheSignalsThatEndTheProgramAndTheSizeLimitAreAnswered) {
    const int status = status_of_command([] {
        std::string wrong;
        for (const auto& [signal, expected] :
             {std::pair{SIGTSTP, SIG_DFL}, std::pair{SIGCONT, SIG_DFL}, std::pair{SIGWINCH, SIG_DFL},
              std::pair{SIGPIPE, SIG_DFL}, std::pair{SIGXFSZ, SIG_IGN}}) {
            struct sigaction now {};
            ::sigaction(signal, nullptr, &now);
            if (now.sa_handler != expected)
                wrong += std::string(::strsignal(signal)) + " is handled otherwise\n";
        }
        return ScriptResult{wrong.empty() ? 0 : 1, "", wrong};
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    set_action(SIGHUP, SIG_IGN);
    const int ignored = status_of_command([] {
        ::raise(SIGHUP);
        terminal::end_if_terminated();
        return ScriptResult{0, "", ""};
    });
    set_action(SIGHUP, SIG_DFL);
    EXPECT_TRUE(WIFEXITED(ignored) && WEXITSTATUS(ignored) == 0) << ignored;
}

}  // namespace
}  // namespace tollog::testing
