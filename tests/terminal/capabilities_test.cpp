/*
 * Checks how capabilities_from turns clues, the texts of the environment plus an optional terminfo
 * description, into colour depth, renditions, UTF-8, key strings and cursor handling. Some tests
 * build their descriptions by hand and so need no installed database. Others read this machine's
 * entries through installed_description, which fails the test when one is missing. The tests are
 * mostly tables of clues and expected answers, and the label or terminal name printed with a
 * failure tells which row broke.
 */
#include "terminal/terminfo/capabilities.hpp"

#include <gtest/gtest.h>

#include "support/terminfo_entries.hpp"

namespace tollog::terminal {
namespace {

// A description with cursor addressing and the given colours, all else at its default, so that a
// row differs from its neighbours only in what it is about.
TerminalDescription described(int colours, bool direct = false) {
    TerminalDescription description;
    description.cursor_addressing = true;
    description.colours = colours;
    description.direct_colour = direct;
    return description;
}

// The rows fix which clue wins. A NO_COLOR that is not empty beats even a direct-colour
// description; a description of 0 colours beats COLORTERM; COLORTERM truecolor beats a description
// of 8 or 256 colours, except on the Linux console. What an outer terminal left in the
// environment, such as vte_version, counts for nothing when TERM names tmux or screen.
TEST(Capabilities, ColourDepthFromTheDescriptionAndWhatTheTerminalAnnounces) {
    const struct {
        const char* what;
        // Designated initializers must follow the order in which TerminalClues declares its
        // members; a member that a row leaves out keeps its default.
        TerminalClues clues;
        ColourDepth colours;
    } cases[] = {
        {"no TERM", {}, ColourDepth::Ansi16},
        {"a description with RGB, Tc or setrgbf",
         {.term = "foot", .description = described(256, true)},
         ColourDepth::TrueColour},
        {"a description of 256 colours",
         {.term = "st-256color", .description = described(256)},
         ColourDepth::Palette256},
        {"a description of 88 colours",
         {.term = "rxvt-unicode", .description = described(88)},
         ColourDepth::Ansi16},
        {"a description of 8 colours", {.term = "xterm", .description = described(8)}, ColourDepth::Ansi16},
        {"COLORTERM truecolor",
         {.term = "xterm-256color", .colorterm = "truecolor", .description = described(256)},
         ColourDepth::TrueColour},
        {"COLORTERM 24bit",
         {.term = "xterm", .colorterm = "24bit", .description = described(8)},
         ColourDepth::TrueColour},
        {"another COLORTERM",
         {.term = "rxvt-unicode-256color", .colorterm = "rxvt-xpm", .description = described(256)},
         ColourDepth::Palette256},
        {"an xterm that draws direct colour",
         {.term = "xterm", .xterm_version = "XTerm(379)", .description = described(8)},
         ColourDepth::TrueColour},
        {"an xterm older than direct colour",
         {.term = "xterm", .xterm_version = "XTerm(330)", .description = described(8)},
         ColourDepth::Palette256},
        {"a VTE terminal",
         {.term = "xterm", .vte_version = "7006", .description = described(8)},
         ColourDepth::TrueColour},
        {"a VTE older than direct colour",
         {.term = "xterm", .vte_version = "3405", .description = described(8)},
         ColourDepth::Ansi16},
        {"konsole",
         {.term = "xterm", .konsole_version = "221203", .description = described(8)},
         ColourDepth::TrueColour},
        {"mlterm",
         {.term = "mlterm", .mlterm_version = "3.9.0", .description = described(8)},
         ColourDepth::TrueColour},
        {"tmux started from xterm: what xterm set stays behind",
         {.term = "tmux-256color", .xterm_version = "XTerm(379)", .description = described(256)},
         ColourDepth::Palette256},
        {"screen started from a VTE terminal",
         {.term = "screen", .vte_version = "7006", .description = described(8)},
         ColourDepth::Ansi16},
        {"TERM_PROGRAM of a direct-colour terminal",
         {.term = "xterm-256color", .term_program = "iTerm.app", .description = described(256)},
         ColourDepth::TrueColour},
        {"screen started from a direct-colour terminal that sets TERM_PROGRAM",
         {.term = "screen", .term_program = "iTerm.app", .description = described(8)},
         ColourDepth::Ansi16},
        {"TERM_PROGRAM of tmux says nothing",
         {.term = "tmux-256color", .term_program = "tmux", .description = described(256)},
         ColourDepth::Palette256},
        {"kitty without its entry", {.term = "xterm-kitty"}, ColourDepth::TrueColour},
        {"alacritty without COLORTERM",
         {.term = "alacritty", .description = described(256)},
         ColourDepth::TrueColour},
        {"a direct type unknown to the database", {.term = "foo-direct"}, ColourDepth::TrueColour},
        {"a 256-colour type unknown to the database", {.term = "foo-256color"}, ColourDepth::Palette256},
        {"the Linux console keeps its PC palette",
         {.term = "linux", .colorterm = "truecolor", .description = described(8)},
         ColourDepth::Ansi16},
        {"NO_COLOR, whatever the terminal could do",
         {.term = "xterm-256color",
          .colorterm = "truecolor",
          .no_color = "1",
          .description = described(256, true)},
         ColourDepth::Monochrome},
        {"NO_COLOR on the Linux console",
         {.term = "linux", .no_color = "yes", .description = described(8)},
         ColourDepth::Monochrome},
        {"NO_COLOR set to the empty text is not set",
         {.term = "xterm-256color", .no_color = "", .description = described(256)},
         ColourDepth::Palette256},
        {"a description without colours, whatever the emulator announces",
         {.term = "xterm-mono",
          .colorterm = "truecolor",
          .xterm_version = "XTerm(379)",
          .description = described(0)},
         ColourDepth::Monochrome},
        {"a description of 2 colours", {.term = "foo", .description = described(2)}, ColourDepth::Monochrome},
        {"the Linux console's monochrome type",
         {.term = "linux-m", .description = described(0)},
         ColourDepth::Monochrome},
    };
    for (const auto& c : cases) EXPECT_EQ(capabilities_from(c.clues).colours, c.colours) << c.what;
}

// The types of the database that name no colours, and NO_COLOR: the
// renditions that stand for colours are those the entry has.
TEST(Capabilities, MonochromeTerminalsOfTheDatabaseAndTheirRenditions) {
    const struct {
        const char* term;
        // Empty, and so not set, for the types whose own entry leads to Monochrome. The entry of
        // xterm has colours, so its row needs NO_COLOR to get there.
        std::string_view no_color;
        bool bold, dim, reverse;
    } cases[] = {
        {"vt100", "", true, false, true},      {"vt220", "", true, false, true},
        {"xterm-mono", "", true, false, true}, {"linux-m", "", true, true, true},
        {"xterm", "1", true, true, true},
    };
    for (const auto& c : cases) {
        // If the entry is missing, installed_description records the failure and returns an empty
        // optional, and the loop goes on with the clues of an unknown type. Mismatches reported
        // after that for the same term may only follow from the missing entry.
        const TerminalClues clues{
            .term = c.term, .no_color = c.no_color, .description = testing::installed_description(c.term)};
        const Capabilities got = capabilities_from(clues);
        EXPECT_EQ(got.colours, ColourDepth::Monochrome) << c.term;
        EXPECT_EQ(got.renditions.bold, c.bold) << c.term;
        EXPECT_EQ(got.renditions.dim, c.dim) << c.term;
        EXPECT_EQ(got.renditions.reverse, c.reverse) << c.term;
    }
    // With no entry to ask, bold and reverse are assumed and dim is not. NO_COLOR is set so that
    // the question is put for a monochrome terminal.
    const Renditions unknown = capabilities_from({.term = "no-such-terminal", .no_color = "1"}).renditions;
    EXPECT_TRUE(unknown.bold && unknown.reverse && !unknown.dim) << "an unknown type is taken for ANSI";
}

// The charset after the dot decides, and both spellings, UTF-8 and utf8, have to be recognised. A
// locale without a charset, such as C, and the empty text both mean no UTF-8.
TEST(Capabilities, Utf8FromTheLocale) {
    const struct {
        const char* locale;
        bool utf8;
    } cases[] = {
        {"C.UTF-8", true}, {"en_US.utf8", true},        {"de_DE.UTF-8", true}, {"C", false},
        {"POSIX", false},  {"en_US.ISO-8859-1", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(capabilities_from({.locale = c.locale}).utf8, c.utf8) << c.locale;
}

TEST(Capabilities, KeysAndKeypadModesComeFromTheDescription) {
    TerminalDescription description = described(256);
    // ESC [?1h with ESC = switches the cursor keys and the keypad to application mode, and ESC
    // [?1l with ESC > switches them back. Both strings and the key list have to arrive in the
    // capabilities unchanged.
    description.keypad_transmit = "\x1b[?1h\x1b=";
    description.keypad_local = "\x1b[?1l\x1b>";
    description.keys = {{"\x1b[2~", PcKey::Insert}};
    const Capabilities got = capabilities_from({.term = "st-256color", .description = description});
    EXPECT_EQ(got.keypad_transmit, description.keypad_transmit);
    EXPECT_EQ(got.keypad_local, description.keypad_local);
    EXPECT_EQ(got.keys, description.keys);
    EXPECT_TRUE(got.cursor_addressing);

    // Without a description there is no keypad string to send and no key to name, yet cursor
    // addressing is still assumed, so the two kinds of default differ.
    const Capabilities unknown = capabilities_from({.term = "no-such-terminal"});
    EXPECT_EQ(unknown.keypad_transmit, "");
    EXPECT_TRUE(unknown.keys.empty());
    EXPECT_TRUE(unknown.cursor_addressing) << "an unknown type is taken for ANSI";
}

TEST(Capabilities, ATerminalWithoutCursorAddressingCannotShowTheScreen) {
    TerminalDescription hardcopy;  // no cup
    EXPECT_FALSE(capabilities_from({.term = "dumb", .description = hardcopy}).cursor_addressing);
    // The name alone has to be enough here: any other type without an entry, like no-such-terminal
    // above, is taken for ANSI and would count as able to place the cursor.
    EXPECT_FALSE(capabilities_from({.term = "dumb"}).cursor_addressing) << "dumb without its entry";
    EXPECT_TRUE(capabilities_from({}).cursor_addressing) << "no TERM: the ANSI form";
}

// Each emulator with its defaults, as it sets the environment, and its
// entry in this machine's terminfo database; the depth is the one whose
// colours its screenshots showed nearest to the PC palette.
TEST(Capabilities, TheEmulatorsWithTheirDefaults) {
    const struct {
        const char* emulator;
        // The rows leave the description out, because it depends on the machine; the loop below
        // adds it.
        TerminalClues clues;
        ColourDepth colours;
    } cases[] = {
        {"xterm", {.term = "xterm", .xterm_version = "XTerm(379)"}, ColourDepth::TrueColour},
        {"rxvt-unicode", {.term = "rxvt-unicode-256color", .colorterm = "rxvt-xpm"}, ColourDepth::Palette256},
        {"st", {.term = "st-256color"}, ColourDepth::Palette256},
        {"xfce4-terminal",
         {.term = "xterm-256color", .colorterm = "truecolor", .vte_version = "7006"},
         ColourDepth::TrueColour},
        {"konsole",
         {.term = "xterm-256color", .colorterm = "truecolor", .konsole_version = "221203"},
         ColourDepth::TrueColour},
        {"mlterm", {.term = "mlterm", .mlterm_version = "3.9.0"}, ColourDepth::TrueColour},
        {"mlterm where its entry is missing",
         {.term = "xterm", .mlterm_version = "3.9.0"},
         ColourDepth::TrueColour},
        {"kitty", {.term = "xterm-kitty", .colorterm = "truecolor"}, ColourDepth::TrueColour},
        {"kitty, COLORTERM lost", {.term = "xterm-kitty"}, ColourDepth::TrueColour},
        {"alacritty", {.term = "alacritty", .colorterm = "truecolor"}, ColourDepth::TrueColour},
        {"the Linux console", {.term = "linux"}, ColourDepth::Ansi16},
        {"tmux", {.term = "tmux-256color"}, ColourDepth::Palette256},
    };
    // c is a copy because the table is const and each row still needs its description filled in
    // before it is judged.
    for (auto c : cases) {
        c.clues.description = testing::installed_description(std::string(c.clues.term));
        EXPECT_EQ(capabilities_from(c.clues).colours, c.colours) << c.emulator;
    }
}

// The user's cursor style comes back as each terminal can give it: the
// entry's Se; DECSCUSR 0 where there is none; and in the two terminals
// that read 0 as a blinking block, no shape changed at all.
TEST(Capabilities, TheCursorStyleIsGivenBackAsTheTerminalCan) {
    const struct {
        const char* term;
        bool shapes;
        // Empty exactly in the rows where shapes is false: a shape that was never changed needs no
        // bytes to bring it back. ESC [2 q, a steady block, is what the entry's Se supplies; ESC
        // [0 q is the fallback for an entry without one.
        std::string back;
    } cases[] = {
        {"xterm", true, "\x1b[2 q"},
        {"xterm-256color", true, "\x1b[2 q"},
        {"tmux-256color", true, "\x1b[2 q"},
        {"st-256color", true, "\x1b[2 q"},
        {"alacritty", true, "\x1b[0 q"},
        {"xterm-kitty", true, "\x1b[0 q"},
        {"linux", true, "\x1b[0 q"},
        {"screen", true, "\x1b[0 q"},
        {"rxvt-unicode-256color", false, ""},
        {"rxvt-unicode", false, ""},
        {"mlterm", false, ""},
    };
    for (const auto& c : cases) {
        // The term is the only clue besides the entry, so differences between rows come from the
        // type's name and its description and not from variables like COLORTERM.
        const Capabilities got =
            capabilities_from({.term = c.term, .description = testing::installed_description(c.term)});
        EXPECT_EQ(got.cursor_shapes, c.shapes) << c.term;
        EXPECT_EQ(got.cursor_style_back, c.back) << c.term;
    }
    // Without an entry: DECSCUSR 0, but never in those two.
    EXPECT_EQ(capabilities_from({.term = "no-such-terminal"}).cursor_style_back, "\x1b[0 q");
    EXPECT_EQ(capabilities_from({}).cursor_style_back, "\x1b[0 q");
    // The two exceptions are known by name and so must hold without an entry too; otherwise the
    // fallback for unknown types would change the shape and later send the 0 that they read as a
    // blinking block.
    EXPECT_FALSE(capabilities_from({.term = "rxvt-unicode-256color"}).cursor_shapes);
    // Capitals must make no difference: if MLTERM were not matched as mlterm, it would be an
    // unknown type and get ESC [0 q.
    EXPECT_EQ(capabilities_from({.term = "MLTERM"}).cursor_style_back, "");
}

}  // namespace
}  // namespace tollog::terminal
