/*
 * Works out how the terminal may be drawn on and which key strings to expect from it, out of
 * environment variables and the terminal's terminfo entry. capabilities_from_environment gathers
 * both into clues and passes them to capabilities_from, which turns them into one plain value.
 * Colour depth is settled by vetoes first, then by the deepest depth that a clue supports. Where
 * there is no description, the defaults of Capabilities stand for most of the rest.
 */
#include "terminal/terminfo/capabilities.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

#include "terminal/charset/locale_charset.hpp"

namespace tollog::terminal {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
// substr stops at the end of a text shorter than the part, so such a text compares unequal instead
// of failing.
bool starts_with(std::string_view text, std::string_view part) { return text.substr(0, part.size()) == part; }

// Unset and empty variables look the same to the callers. The view points into the environment
// itself, so it must not outlive a change to that variable.
std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view{};
}

// The first whole number in a text (0 when there is none): 379 of
// "XTerm(379)", 7006 of "7006".
int number_in(std::string_view text) {
    const std::size_t at = text.find_first_of("0123456789");
    if (at == std::string_view::npos) return 0;
    int number = 0;
    // Reading stops at the first character that is no digit; a number too large for int leaves the
    // 0 in place.
    std::from_chars(text.data() + at, text.data() + text.size(), number);
    return number;
}

// Relies on ColourDepth listing its values from the poorest to the richest.
ColourDepth deeper(ColourDepth a, ColourDepth b) { return std::max(a, b); }

// What the emulators' own variables vouch for, each only while TERM is
// still of the kind that emulator sets.
ColourDepth announced_depth(const TerminalClues& clues, std::string_view term) {
    ColourDepth depth = ColourDepth::Ansi16;
    const bool xterm_kind = starts_with(term, "xterm");
    // xterm has drawn direct colour since its patch 331, the 256 palette
    // long before.
    if (xterm_kind && !clues.xterm_version.empty())
        depth = deeper(
            depth, number_in(clues.xterm_version) >= 331 ? ColourDepth::TrueColour : ColourDepth::Palette256);
    // VTE since 0.36.
    if ((xterm_kind || starts_with(term, "vte")) && number_in(clues.vte_version) >= 3600)
        depth = ColourDepth::TrueColour;
    if ((xterm_kind || starts_with(term, "konsole")) && !clues.konsole_version.empty())
        depth = ColourDepth::TrueColour;
    if ((xterm_kind || starts_with(term, "mlterm")) && !clues.mlterm_version.empty())
        depth = ColourDepth::TrueColour;
    return depth;
}

// TERM_PROGRAM of the emulators that set it, which all name an xterm kind
// in TERM (WezTerm may name its own).
ColourDepth program_depth(std::string_view term_program, std::string_view term) {
    // Ansi16 is the floor that colour_depth starts from, so returning it adds nothing to the other
    // clues.
    if (!starts_with(term, "xterm") && !starts_with(term, "wezterm")) return ColourDepth::Ansi16;
    if (term_program == "iTerm.app" || term_program == "WezTerm" || term_program == "vscode")
        return ColourDepth::TrueColour;
    if (term_program == "Apple_Terminal") return ColourDepth::Palette256;
    return ColourDepth::Ansi16;
}

ColourDepth colour_depth(const TerminalClues& clues) {
    // The three early returns must stay ahead of the clues below, which can only raise the depth
    // and would override them.
    if (!clues.no_color.empty()) return ColourDepth::Monochrome;
    // An entry that names no colours reads as 0 and ends here, even with a direct colour flag; a
    // missing description skips this test.
    if (clues.description && clues.description->colours < 8) return ColourDepth::Monochrome;
    const std::string term = lower(clues.term);
    if (starts_with(term, "linux")) return ColourDepth::Ansi16;

    ColourDepth depth = ColourDepth::Ansi16;
    if (const auto& description = clues.description) {
        if (description->direct_colour)
            depth = ColourDepth::TrueColour;
        else if (description->colours >= 256)
            depth = ColourDepth::Palette256;
    }
    const std::string colorterm = lower(clues.colorterm);
    if (colorterm == "truecolor" || colorterm == "24bit") depth = ColourDepth::TrueColour;
    // With TERM=xterm-256color and VTE_VERSION=7006 the palette rises to true colour; with
    // TERM=screen-256color the same variable is ignored and the 256 palette stays.
    depth = deeper(depth, announced_depth(clues, term));
    depth = deeper(depth, program_depth(clues.term_program, term));
    // Plain assignment is enough here because TrueColour is the greatest depth, while the palette
    // below must not lower a depth already reached.
    if (term == "xterm-kitty" || starts_with(term, "alacritty") || contains(term, "direct"))
        depth = ColourDepth::TrueColour;
    else if (contains(term, "256col"))
        depth = deeper(depth, ColourDepth::Palette256);
    return depth;
}

}  // namespace

Capabilities capabilities_from(const TerminalClues& clues) {
    Capabilities capabilities;
    // Keeps the spelling of TERM for messages; the lowered copy below serves comparisons alone.
    capabilities.term = std::string(clues.term);
    capabilities.colours = colour_depth(clues);
    capabilities.utf8 = names_utf8(clues.locale);
    const std::string term = lower(clues.term);
    // Tested before the description, so that an Se string in the entry cannot bring back a style
    // for these types.
    if (starts_with(term, "rxvt") || starts_with(term, "mlterm")) {
        capabilities.cursor_shapes = false;
        capabilities.cursor_style_back.clear();
    } else if (clues.description && !clues.description->cursor_style_back.empty()) {
        capabilities.cursor_style_back = clues.description->cursor_style_back;
    }
    if (const auto& description = clues.description) {
        capabilities.cursor_addressing = description->cursor_addressing;
        // The values are matched by position to bold, dim and reverse, so their order must follow
        // the fields of Renditions.
        capabilities.renditions = {description->bold, description->dim, description->reverse};
        capabilities.keypad_transmit = description->keypad_transmit;
        capabilities.keypad_local = description->keypad_local;
        capabilities.keys = description->keys;
    } else {
        // A type the database does not know is taken for an ANSI terminal,
        // as an unset TERM is; but not the one that names no abilities.
        capabilities.cursor_addressing = term != "dumb";
    }
    return capabilities;
}

Capabilities capabilities_from_environment() {
    TerminalClues clues;
    clues.term = variable("TERM");
    clues.colorterm = variable("COLORTERM");
    clues.no_color = variable("NO_COLOR");
    clues.locale = locale_from_environment();
    clues.xterm_version = variable("XTERM_VERSION");
    clues.vte_version = variable("VTE_VERSION");
    clues.konsole_version = variable("KONSOLE_VERSION");
    clues.mlterm_version = variable("MLTERM");
    clues.term_program = variable("TERM_PROGRAM");
    std::string damaged_file;
    // The clue views still point into the environment here, while the lookup gets its own copy of
    // the name.
    clues.description = read_terminal_description(std::string(clues.term), &damaged_file);
    Capabilities capabilities = capabilities_from(clues);
    // A damaged entry counts as none: the terminal is taken for an ANSI one.
    if (!damaged_file.empty())
        capabilities.notice = "tollog: the terminfo entry " + damaged_file +
                              " is damaged; this terminal is taken for an ANSI terminal";
    return capabilities;
}

}  // namespace tollog::terminal
