#include "terminal/capabilities.hpp"

#include <gtest/gtest.h>

namespace tollog::terminal {
namespace {

TEST(Capabilities, ChosenFromTermColortermAndLocale) {
    const struct {
        const char* term;
        const char* colorterm;
        const char* locale;
        ColourDepth colours;
        bool utf8;
        bool window_ops;
    } cases[] = {
        {"xterm-256color", "truecolor", "C.UTF-8", ColourDepth::TrueColour, true, true},
        {"xterm-256color", "24bit", "en_US.utf8", ColourDepth::TrueColour, true, true},
        {"xterm-direct", "", "de_DE.UTF-8", ColourDepth::TrueColour, true, true},
        {"xterm-256color", "", "C.UTF-8", ColourDepth::Palette256, true, true},
        {"tmux-256color", "", "C.UTF-8", ColourDepth::Palette256, true, false},
        {"screen", "", "C.UTF-8", ColourDepth::Ansi16, true, false},
        {"linux", "", "C", ColourDepth::Ansi16, false, false},
        {"rxvt-unicode", "", "POSIX", ColourDepth::Ansi16, false, false},
        {"xterm", "", "", ColourDepth::Ansi16, false, true},
        {"", "", "en_US.ISO-8859-1", ColourDepth::Ansi16, false, false},
    };
    for (const auto& c : cases) {
        const Capabilities got = capabilities_from(c.term, c.colorterm, c.locale);
        EXPECT_EQ(got.colours, c.colours) << c.term << " " << c.colorterm;
        EXPECT_EQ(got.utf8, c.utf8) << c.locale;
        EXPECT_EQ(got.window_ops, c.window_ops) << c.term;
    }
}

}  // namespace
}  // namespace tollog::terminal
