/*
 * Checks the bytes that take the terminal over and those that give it back. restore_bytes sends
 * the keypad string first, then resets attributes, cursor style, cursor visibility and line wrap,
 * and places the cursor last.
 */
#include "terminal/painting/handover_bytes.hpp"

#include <gtest/gtest.h>

namespace tollog::terminal {
namespace {

constexpr std::string_view kKeypadLocal = "\x1b[?1l\x1b>";
constexpr std::string_view kKeypadTransmit = "\x1b[?1h\x1b=";

TEST(HandoverBytes, TheCursorEndsBelowThePictureForEveryWindow) {
    const std::string reset = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h";
    // The picture takes 25 rows. A window of 40 has a free row 26 to move to; with 25 rows or
    // fewer the cursor goes to the last row and CR LF scrolls, so 20 rows give ESC [20H CR LF. An
    // unknown size is treated as 25 rows.
    const struct {
        const char* what;
        std::optional<WindowSize> size;
        std::string bytes;
    } cases[] = {
        {"no terminal", std::nullopt, reset + "\x1b[25H\r\n"},
        {"exactly 80x25", WindowSize{25, 80}, reset + "\x1b[25H\r\n"},
        {"taller", WindowSize{40, 120}, reset + "\x1b[26H"},
        {"smaller", WindowSize{20, 60}, reset + "\x1b[20H\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(restore_bytes(c.size, "", "\x1b[0 q"), c.bytes) << c.what;
        EXPECT_EQ(restore_bytes(c.size, kKeypadLocal, "\x1b[0 q"), std::string(kKeypadLocal) + c.bytes)
            << c.what;
    }
}

// The user's cursor style as the terminal gives it back, or nothing where
// the program never changed the shape.
TEST(HandoverBytes, TheCursorStyleIsTheOneGiven) {
    EXPECT_EQ(restore_bytes(WindowSize{25, 80}, "", "\x1b[2 q"),
              "\x1b[0m\x1b[2 q\x1b[?25h\x1b[?7h\x1b[25H\r\n");
    EXPECT_EQ(restore_bytes(WindowSize{25, 80}, "", ""), "\x1b[0m\x1b[?25h\x1b[?7h\x1b[25H\r\n");
}

TEST(HandoverBytes, TheTakeoverPutsTheKeypadInTransmitModeIfTheTerminalHasOne) {
    EXPECT_EQ(takeover_bytes(""), "\x1b[?7l\x1b[?25l");
    EXPECT_EQ(takeover_bytes(kKeypadTransmit), "\x1b[?7l\x1b[?25l\x1b[?1h\x1b=");
}

}  // namespace
}  // namespace tollog::terminal
