#include "terminal/keys/suspend_key.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "terminal/keys/key_decoder.hpp"
#include "terminal/process/job_control.hpp"
#include "terminal/process/program_exit.hpp"
#include "terminal/terminal.hpp"

namespace tollog::terminal {
namespace {

// The modes of a terminal as the shell leaves them, with the changes a
// user may have made with stty.
termios shell_modes(std::function<void(termios&)> change = {}) {
    termios modes{};
    modes.c_lflag = ISIG | ICANON | ECHO | IEXTEN;
    modes.c_cc[VINTR] = 3;
    modes.c_cc[VSUSP] = 26;
    if (change) change(modes);
    return modes;
}

std::vector<std::string> decoded(const termios& modes, std::string_view bytes) {
    KeyDecoder decoder;
    decoder.set_suspend_character(suspend_character(modes));
    decoder.feed(bytes, 0);
    decoder.tick(KeyDecoder::kEscapeWait);
    std::vector<std::string> keys;
    while (decoder.has_key()) {
        const std::string key = decoder.take();
        keys.push_back(key == KeyDecoder::kSuspend ? "<stop>" : key);
    }
    return keys;
}

TEST(SuspendCharacter, TheModesFoundAtTheStartSayWhichByteStops) {
    using Keys = std::vector<std::string>;
    const struct {
        const char* what;
        termios modes;
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"Ctrl+Z among other keys, in the order typed",
         shell_modes(),
         "1\x1a"
         "2",
         {"1", "<stop>", "2"}},
        {"Ctrl+Z that breaks off a sequence", shell_modes(), "\x1b[1;5\x1a", {"<stop>"}},
        {"Ctrl+Z just after Esc", shell_modes(), "\x1b\x1a", {"\x1b", "<stop>"}},
        {"the arrow that code 26 shows is no stop",
         shell_modes(),
         "\xe2\x86\x92",
         {KeyDecoder::kForeignCharacter}},
        {"stty susp ^X: Ctrl+X stops, Ctrl+Z is a key",
         shell_modes([](termios& m) { m.c_cc[VSUSP] = 24; }),
         "\x1a\x18",
         {"\x1a", "<stop>"}},
        {"stty susp undef: Ctrl+Z is a key",
         shell_modes([](termios& m) { m.c_cc[VSUSP] = _POSIX_VDISABLE; }),
         "\x1a",
         {"\x1a"}},
        {"stty -isig: no key makes a signal",
         shell_modes([](termios& m) { m.c_lflag &= ~static_cast<tcflag_t>(ISIG); }),
         "\x1a",
         {"\x1a"}},
        {"Ctrl+C stays the character 3", shell_modes(), "\x03", {"\x03"}},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.modes, c.bytes), c.keys) << c.what;
}

TEST(JobControl, TheNumbersOfAProcessStatLine) {
    const struct {
        const char* what;
        std::string_view line;
        std::optional<ProcessIds> ids;
    } cases[] = {
        {"a plain command", "4711 (bash) S 4700 4711 4711 34816 4711 4194560", ProcessIds{4700, 4711, 4711}},
        {"a command with blanks and parentheses", "88 (a (b) c) R 1 88 77 0", ProcessIds{1, 88, 77}},
        {"cut off", "88 (tollog) S 12 88", std::nullopt},
        {"no command", "88 S 1 2 3", std::nullopt},
        {"not numbers", "88 (x) S 1 2x 3", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto ids = process_ids_from_stat(c.line);
        ASSERT_EQ(ids.has_value(), c.ids.has_value()) << c.what;
        if (ids) {
            EXPECT_EQ(ids->parent, c.ids->parent) << c.what;
            EXPECT_EQ(ids->group, c.ids->group) << c.what;
            EXPECT_EQ(ids->session, c.ids->session) << c.what;
        }
    }
}

TEST(JobControl, AProcessThatEndedWhileItsFileWasOpenIsNone) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    const int fd = ::open(("/proc/" + std::to_string(child) + "/stat").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(process_ids_from_stat_file(fd), std::nullopt);
    ::close(fd);
}

// The answer of job_control_present() in a child that has first done
// `arrange`, as its exit status (1 yes, 0 no).
int job_control_in_child(const std::function<void()>& arrange) {
    const pid_t child = ::fork();
    if (child == 0) {
        arrange();
        ::_exit(job_control_present() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(JobControl, AJobOfThisProcessHasItAGroupOfASessionOfItsOwnHasNot) {
    // As a shell starts a job: a group of its own, the parent outside it.
    EXPECT_EQ(job_control_in_child([] { ::setpgid(0, 0); }), 1);
    // As a script started by the shell starts the program: the parent in
    // the same group, and the script's parent outside.
    EXPECT_EQ(job_control_in_child([] {
                  ::setpgid(0, 0);
                  const pid_t grandchild = ::fork();
                  if (grandchild == 0) ::_exit(job_control_present() ? 1 : 0);
                  int status = 0;
                  ::waitpid(grandchild, &status, 0);
                  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
              }),
              1);
    // As a terminal emulator starts the program: the first of a new session.
    EXPECT_EQ(job_control_in_child([] { ::setsid(); }), 0);
}

// A Terminal on a pseudo-terminal in a child process, whose parent types
// and watches. The child paints one frame, then ends with the first key
// it gets as its exit status.
class TerminalOnAPty : public ::testing::Test {
protected:
    void start(bool own_session) {
        int slave = -1;
        ASSERT_EQ(::openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
        child_ = ::fork();
        if (child_ == 0) {
            ::close(master_);
            if (own_session)
                ::setsid();
            else
                ::setpgid(0, 0);
            ::alarm(120);
            int status = 100;
            try {
                Terminal terminal(slave, slave);
                const Frame frame;
                for (;;) {
                    terminal.flush(frame);
                    const std::string key = terminal.poll();
                    if (!key.empty()) {
                        status = static_cast<unsigned char>(key[0]);
                        break;
                    }
                    terminal.wait();
                }
            } catch (const ProgramExit&) {
                status = 101;
            }
            ::_exit(status);
        }
        ::close(slave);
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~TerminalOnAPty() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }

    // Reads what the terminal shows until `bytes` have come after what an
    // earlier call found. The output is kept whole: one read may bring the
    // bytes of several writes, and the later ones are looked for next.
    void await(std::string_view bytes) {
        const auto give_up = std::chrono::steady_clock::now() + kPatience;
        std::size_t found = shown_.find(bytes, looked_);
        while (found == std::string::npos && std::chrono::steady_clock::now() < give_up) {
            pollfd p{master_, POLLIN, 0};
            ::poll(&p, 1, 100);
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) shown_.append(buffer, static_cast<std::size_t>(n));
            found = shown_.find(bytes, looked_);
        }
        ASSERT_NE(found, std::string::npos) << "never shown: " << ::testing::PrintToString(bytes);
        looked_ = found + bytes.size();
    }
    void type(std::string_view bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    int exit_status() {
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Only a limit for a child that has gone wrong, far beyond what a busy
    // machine needs; the child's own alarm comes later still.
    static constexpr std::chrono::seconds kPatience{60};

    int master_ = -1;
    pid_t child_ = -1;
    std::string shown_;
    std::size_t looked_ = 0;
};

constexpr std::string_view kTakenOver = "\x1b[?25l";
constexpr std::string_view kGivenBack = "\x1b[?25h";
constexpr std::string_view kEraseDisplay = "\x1b[2J";  // a paint in full

TEST_F(TerminalOnAPty, CtrlZStopsAJobWhichTakesTheTerminalAgainWhenContinued) {
    start(false);
    await(kTakenOver);
    await(kEraseDisplay);
    type("\x1a");
    int status = 0;
    ASSERT_EQ(::waitpid(child_, &status, WUNTRACED), child_);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    await(kGivenBack);
    ::kill(child_, SIGCONT);
    // Taken over and painted in full once more.
    await(kTakenOver);
    await(kEraseDisplay);
    type("x");
    EXPECT_EQ(exit_status(), 'x');
}

TEST_F(TerminalOnAPty, CtrlZIsAKeyWhereNothingCouldContinueAStop) {
    start(true);
    await(kTakenOver);
    type("\x1a");
    EXPECT_EQ(exit_status(), 26);
}

}  // namespace
}  // namespace tollog::terminal
