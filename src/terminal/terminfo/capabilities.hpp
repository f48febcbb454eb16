#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/keys/key_table.hpp"
#include "terminal/terminfo/terminal_description.hpp"

namespace tollog::terminal {

// How colours reach the terminal: not at all (a terminal without colours,
// or a user who wants none: renditions stand for them), the 16 ANSI
// colours, the 256-colour palette of xterm, or 24-bit RGB (the exact PC
// palette).
enum class ColourDepth { Monochrome, Ansi16, Palette256, TrueColour };

// The renditions a monochrome picture may use. A terminal of a type the
// database does not know is taken for an ANSI one, which has bold and
// reverse video; dim only where a description says so.
struct Renditions {
    bool bold = true;
    bool dim = false;
    bool reverse = true;
};

// What the terminal can show and what its keys send, chosen once at start
// and passed as data.
struct Capabilities {
    ColourDepth colours = ColourDepth::Ansi16;
    bool utf8 = true;                  // false: CP437 glyphs fall back to ASCII look-alikes
    bool cursor_addressing = true;     // false: the terminal cannot show the screen
    std::string keypad_transmit{};     // sent at the takeover and after a stop
    std::string keypad_local{};        // sent when the terminal is given back
    std::vector<DescribedKey> keys{};  // from the terminal's description
    std::string term{};                // TERM, for what the program says about the terminal
    Renditions renditions{};           // what stands for colours where there are none
    std::string notice{};              // a line for standard error about the description, or empty
    // The month entry's cursor in the shapes of overwrite and insert mode;
    // false: the terminal's own shape is never changed.
    bool cursor_shapes = true;
    // What gives the user's cursor style back at the end (with shapes):
    // DECSCUSR 0 unless the description says otherwise.
    std::string cursor_style_back{"\x1b[0 q"};
};

// Everything the choice is made from: the environment (empty texts stand
// for unset variables) and the terminal's entry in the terminfo database.
struct TerminalClues {
    std::string_view term{};                           // TERM
    std::string_view colorterm{};                      // COLORTERM: "truecolor" or "24bit"
    std::string_view no_color{};                       // NO_COLOR: set and not empty, no colours
    std::string_view locale{};                         // the first of LC_ALL, LC_CTYPE, LANG that is set
    std::string_view xterm_version{};                  // XTERM_VERSION, as "XTerm(379)"
    std::string_view vte_version{};                    // VTE_VERSION, as 7006 for 0.70.6
    std::string_view konsole_version{};                // KONSOLE_VERSION
    std::string_view mlterm_version{};                 // MLTERM
    std::string_view term_program{};                   // TERM_PROGRAM
    std::optional<TerminalDescription> description{};  // nothing: TERM unset or unknown
};

// The choice. Colours: none where NO_COLOR is set to a text, or where the
// description has fewer than 8 (or none, as vt100 and xterm-mono have),
// whatever the other clues vouch for. The Linux console keeps the 16
// colours of its own palette, which is the PC's. Elsewhere the most that
// any clue vouches for: the description (RGB, Tc or setrgbf: direct
// colour; colors of 256 or more: the 256 palette), COLORTERM, the
// variables each emulator sets for itself and TERM_PROGRAM (believed only
// while TERM still names that emulator's kind, since under tmux or screen
// they stay behind in the environment), and the types whose names tell
// (xterm-kitty, alacritty, *-direct, *256col*). Without any of them the 16
// ANSI colours. Renditions: those the description has.
//
// The cursor's style comes back at the end through the description's Se,
// where it has one (xterm's and tmux's give the steady block their users
// start with); else through DECSCUSR 0, which kitty, konsole and VTE read
// as their user's own style. rxvt-unicode and mlterm read 0 as a blinking
// block whatever their user set, and no sequence gives back what they
// had: there the month entry leaves the cursor's shape as it is.
Capabilities capabilities_from(const TerminalClues& clues);

// The same from the environment and the terminfo database: the one place
// where the program reads them. A damaged entry counts as none, and leaves
// a notice that names its file.
Capabilities capabilities_from_environment();

}  // namespace tollog::terminal
