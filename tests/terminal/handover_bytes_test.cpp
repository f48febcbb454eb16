#include "terminal/handover_bytes.hpp"

#include <gtest/gtest.h>

namespace tollog::terminal {
namespace {

TEST(HandoverBytes, TheCursorEndsBelowThePictureForEveryWindow) {
    const std::string reset = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h";
    const struct {
        const char* what;
        std::optional<WindowSize> size;
        std::optional<WindowSize> before;
        std::string bytes;
    } cases[] = {
        {"no terminal", std::nullopt, std::nullopt, reset + "\x1b[25H\r\n"},
        {"exactly 80x25", WindowSize{25, 80}, std::nullopt, reset + "\x1b[25H\r\n"},
        {"taller", WindowSize{40, 120}, std::nullopt, reset + "\x1b[26H"},
        {"smaller", WindowSize{20, 60}, std::nullopt, reset + "\x1b[20H\r\n"},
        {"grown on request", WindowSize{25, 80}, WindowSize{20, 60}, reset + "\x1b[25H\r\n\x1b[8;20;60t"},
    };
    for (const auto& c : cases) EXPECT_EQ(restore_bytes(c.size, c.before), c.bytes) << c.what;
}

}  // namespace
}  // namespace tollog::terminal
