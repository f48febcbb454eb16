/*
 * Checks a Terminal from both ends: bytes written into a keyboard pipe must come back from poll()
 * as keys, and frames given to flush() must come out of a screen pipe as escape sequences. The
 * fixture owns both pipes and one Frame that the tests change in place. Reading the screen pipe
 * also empties it, so a test that cares only about later output first calls shown() and drops the
 * result. Several tests destroy the Terminal early to see what it sends when it gives the screen
 * back. The last test uses a pseudo-terminal, because its refusal depends on the output being a
 * real terminal.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "support/scripted_keyboard.hpp"
#include "terminal/process/program_exit.hpp"
#include "terminal/terminal.hpp"

namespace tollog::terminal {
namespace {

namespace key = tollog::testing::key;

// A Terminal between two pipes: the test types into one and reads what the
// terminal would show from the other.
class PipedTerminal : public ::testing::Test {
protected:
    PipedTerminal() {
        // EXPECT rather than ASSERT, since ASSERT returns from the function and a constructor
        // cannot do that.
        EXPECT_EQ(::pipe(keys_), 0);
        EXPECT_EQ(::pipe(screen_), 0);
        ::fcntl(screen_[0], F_SETFL, O_NONBLOCK);
        terminal_ = std::make_unique<Terminal>(keys_[0], screen_[1], Capabilities{});
    }
    ~PipedTerminal() override {
        // The terminal goes first: its destructor still writes the closing sequences to
        // screen_[1], so that descriptor must be open until then.
        terminal_.reset();
        for (int fd : {keys_[0], keys_[1], screen_[0], screen_[1]})
            if (fd >= 0) ::close(fd);
    }

    void type(std::string_view bytes) {
        ASSERT_EQ(::write(keys_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void close_keyboard() {
        ::close(keys_[1]);
        // The destructor skips negative descriptors, so this keeps it from closing the same number
        // a second time.
        keys_[1] = -1;
    }
    // Returns what has arrived since the last call. The read end does not block, so an empty pipe
    // makes read() return -1 and ends the loop instead of hanging the test.
    std::string shown() {
        std::string out;
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(screen_[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }
    // An empty string from poll() means no key is ready yet. A ProgramExit thrown at the end of
    // the input passes through to the caller.
    std::string next_key() {
        for (;;) {
            std::string k = terminal_->poll();
            if (!k.empty()) return k;
            terminal_->wait();
        }
    }

    // Waits for a key as the console does (a paint, a poll, a wait) until
    // the screen has received `bytes`; returns all it received. An alarm
    // ends a wait that never wakes: SIGALRM ends the program (ProgramExit),
    // which fails the test.
    std::string await_on_screen(std::string_view bytes) {
        // Output is gathered over all rounds, so a sequence is found even when two reads split it.
        // It starts empty on each call, so bytes seen by an earlier call do not count again.
        std::string seen;
        ::alarm(10);
        for (;;) {
            terminal_->flush(frame_);
            seen += shown();
            if (seen.find(bytes) != std::string::npos) break;
            EXPECT_EQ(terminal_->poll(), "");
            terminal_->wait();
        }
        ::alarm(0);
        return seen;
    }

    // "Press" blinking in bright white on red from row 21, column 27, and
    // how it goes out in each phase.
    void show_blinking_prompt() {
        // The attribute 0xCF is 0x80 for blinking, 4 for the red background and F for bright
        // white, which goes out as 41 and 97. The five letters fill columns 27 to 31.
        for (int k = 0; k < 5; ++k) frame_.at(21, 27 + k) = Cell{static_cast<std::uint8_t>("Press"[k]), 0xCF};
    }
    // Both phases use the same place and colours; only the letters turn into five blanks, so the
    // red background stays visible.
    static constexpr std::string_view kPromptShown = "\x1b[21;27H\x1b[0;97;41mPress";
    static constexpr std::string_view kPromptHidden = "\x1b[21;27H\x1b[0;97;41m     ";

    int keys_[2]{-1, -1};
    int screen_[2]{-1, -1};
    std::unique_ptr<Terminal> terminal_;
    Frame frame_;
};

TEST_F(PipedTerminal, NothingIsSentBeforeTheFirstPaint) {
    type("a");
    EXPECT_EQ(next_key(), "a");
    EXPECT_EQ(shown(), "");
}

TEST_F(PipedTerminal, TheFirstFlushTakesOverThenOnlyChangesGoOut) {
    terminal_->flush(frame_);
    const std::string first = shown();
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(first.rfind("\x1b[?7l", 0), 0u) << "autowrap goes off first";
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);

    terminal_->flush(frame_);
    EXPECT_EQ(shown(), "");

    // Attribute 0x1F is background 1 and foreground 15. Colour 1 is blue here and goes out as 44,
    // while colour 4 of the blinking prompt is red and goes out as 41.
    frame_.at(3, 4) = Cell{'Z', 0x1F};
    terminal_->flush(frame_);
    EXPECT_EQ(shown(), "\x1b[3;4H\x1b[0;97;44mZ");
}

TEST_F(PipedTerminal, TheBellGoesWithTheNextPaint) {
    terminal_->flush(frame_);
    shown();
    terminal_->bell();
    EXPECT_EQ(shown(), "");
    // The frame has not changed, so the bell is the only byte this flush has to send.
    terminal_->flush(frame_);
    EXPECT_EQ(shown(), "\a");
}

TEST_F(PipedTerminal, ABusyProgramIsPaintedWithoutFlushes) {
    terminal_->flush(frame_);
    shown();
    frame_.at(1, 1) = Cell{'x', 0x07};
    std::string seen;
    // However fast the machine, a paint falls due within some seconds of calls.
    for (int i = 0; i < 50'000'000 && seen.empty(); ++i) {
        terminal_->changed(frame_);
        // Reading the pipe is a system call, so it is done only once in 4096 rounds; the loop ends
        // with the first output found.
        if (i % 4096 == 0) seen = shown();
    }
    EXPECT_NE(seen.find('x'), std::string::npos);
}

TEST_F(PipedTerminal, KeysFromAPipeAreDecodedAsFromAKeyboard) {
    // Carriage return and line feed each count as Enter, so the pair gives two keys and not one.
    type("\x1bOS\x1b[B\r\n\x7f");
    EXPECT_EQ(next_key(), key::f(4));
    EXPECT_EQ(next_key(), key::down);
    EXPECT_EQ(next_key(), key::enter);
    EXPECT_EQ(next_key(), key::enter);
    EXPECT_EQ(next_key(), key::backspace);
}

TEST_F(PipedTerminal, ALoneEscComesAfterTheWait) {
    // Esc also begins the sequences of other keys, so it cannot be handed out until next_key() has
    // waited for more bytes.
    type("\x1b");
    EXPECT_EQ(next_key(), key::esc);
}

TEST_F(PipedTerminal, TheEndOfTheInputEndsTheProgramOnceTheKeysAreTaken) {
    type("ab");
    close_keyboard();
    EXPECT_EQ(next_key(), "a");
    EXPECT_EQ(next_key(), "b");
    try {
        next_key();
        FAIL() << "no end of the program";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status(), 1);
        EXPECT_FALSE(exit.message().empty());
        // The message has to be a single line.
        EXPECT_EQ(exit.message().find('\n'), std::string::npos);
    }
}

TEST_F(PipedTerminal, TypedKeysFromAPipeAreKeptByDiscard) {
    type("xy");
    EXPECT_EQ(next_key(), "x");
    // At this point "y" has been sent but not taken. Input from a pipe may be a prepared script,
    // so it must survive the discard.
    terminal_->discard_typed();
    EXPECT_EQ(next_key(), "y");
}

TEST_F(PipedTerminal, GivingBackRestoresEverythingAndLeavesThePicture) {
    // A cursor shape other than the default gives the terminal something to undo, which is the
    // "\x1b[0 q" looked for below.
    frame_.cursor_shape = CursorShape::Underline;
    terminal_->flush(frame_);
    shown();
    terminal_.reset();
    const std::string last = shown();
    for (const char* part : {"\x1b[0m", "\x1b[0 q", "\x1b[?25h", "\x1b[?7h"})
        EXPECT_NE(last.find(part), std::string::npos) << part;
    EXPECT_EQ(last.find("\x1b[2J"), std::string::npos) << "the picture stays";
}

TEST_F(PipedTerminal, TheDescriptionsKeypadModeAndKeysAreUsed) {
    Capabilities capabilities;
    capabilities.keypad_transmit = "\x1b[?1h\x1b=";
    capabilities.keypad_local = "\x1b[?1l\x1b>";
    capabilities.keys = {{"\x1b[L", PcKey::Insert}};
    // The fixture's first terminal is destroyed by this assignment. It has never painted and must
    // send nothing now, or the prefix check below would fail.
    terminal_ = std::make_unique<Terminal>(keys_[0], screen_[1], capabilities);
    terminal_->flush(frame_);
    EXPECT_EQ(shown().rfind("\x1b[?7l\x1b[?25l\x1b[?1h\x1b=", 0), 0u)
        << "keypad transmit mode at the takeover";
    type("\x1b[L\x1b[2~");
    EXPECT_EQ(next_key(), key::ins) << "the description's key";
    EXPECT_EQ(next_key(), key::ins) << "the built-in table's";
    terminal_.reset();
    EXPECT_EQ(shown().rfind("\x1b[?1l\x1b>", 0), 0u)
        << "keypad local mode first when the terminal is given back";
}

TEST_F(PipedTerminal, BlinkingCellsTakeTurnsWhileAKeyIsAwaited) {
    show_blinking_prompt();
    const std::string first = await_on_screen(kPromptHidden);
    EXPECT_LT(first.find("Press"), first.find(kPromptHidden)) << "shown first";
    await_on_screen(kPromptShown);
    await_on_screen(kPromptHidden);
}

TEST_F(PipedTerminal, AKeyShowsTheBlinkingCellsAgainAtOnce) {
    show_blinking_prompt();
    await_on_screen(kPromptHidden);
    type("k");
    EXPECT_EQ(terminal_->poll(), "k");
    // The letters come back from poll() itself, with no flush in between, and nothing else is sent
    // with them.
    EXPECT_EQ(shown(), kPromptShown);
    // Busy again: the shown phase stays.
    terminal_->flush(frame_);
    EXPECT_EQ(shown(), "");
}

TEST_F(PipedTerminal, GivingBackInTheHiddenPhaseShowsTheBlinkingCellsFirst) {
    show_blinking_prompt();
    await_on_screen(kPromptHidden);
    terminal_.reset();
    const std::string last = shown();
    EXPECT_EQ(last.rfind(kPromptShown, 0), 0u) << last;
    EXPECT_NE(last.find("\x1b[?25h"), std::string::npos) << "and the terminal given back";
}

// A terminal that cannot place its cursor gets nothing at all; the same
// capabilities with the output to a pipe still get the picture.
TEST(DumbTerminal, EndsTheProgramBeforeAnythingIsSent) {
    int controller = -1, terminal_side = -1;
    ASSERT_EQ(::openpty(&controller, &terminal_side, nullptr, nullptr, nullptr), 0);
    ::fcntl(controller, F_SETFL, O_NONBLOCK);
    int keys[2];
    ASSERT_EQ(::pipe(keys), 0);
    Capabilities dumb;
    dumb.cursor_addressing = false;
    dumb.term = "dumb";
    {
        // The inner scope destroys the terminal before the controller is read, so bytes sent by
        // its destructor would be noticed too.
        Terminal terminal(keys[0], terminal_side, dumb);
        try {
            terminal.flush(Frame{});
            ADD_FAILURE() << "the program went on";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.status(), 1);
            EXPECT_EQ(exit.message(),
                      "tollog: this terminal (TERM=dumb) cannot place its cursor to show the screen");
        }
    }
    char buffer[64];
    // With nothing to read, the non-blocking controller gives -1, which counts as no bytes.
    EXPECT_LE(::read(controller, buffer, sizeof buffer), 0) << "bytes reached the terminal";

    int screen[2];
    ASSERT_EQ(::pipe(screen), 0);
    ::fcntl(screen[0], F_SETFL, O_NONBLOCK);
    {
        Terminal piped(keys[0], screen[1], dumb);
        EXPECT_NO_THROW(piped.flush(Frame{}));
    }
    EXPECT_GT(::read(screen[0], buffer, sizeof buffer), 0);
    for (int fd : {controller, terminal_side, keys[0], keys[1], screen[0], screen[1]}) ::close(fd);
}

}  // namespace
}  // namespace tollog::terminal
