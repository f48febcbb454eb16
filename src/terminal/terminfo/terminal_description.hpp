#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/keys/key_table.hpp"

namespace tollog::terminal {

// What the terminfo database says about a type of terminal, as far as the
// program needs it.
struct TerminalDescription {
    bool cursor_addressing = false;  // cup: the cursor can be put on any cell
    int colours = 0;                 // colors; 0 when the entry names none
    bool direct_colour = false;      // the RGB or Tc flag, or a setrgbf string
    bool bold = false;               // bold, dim, rev: the renditions a terminal
    bool dim = false;                // without colours is shown in
    bool reverse = false;
    std::string keypad_transmit;     // smkx: keys send the strings below
    std::string keypad_local;        // rmkx: back to what they sent before
    std::string cursor_style_back;   // Se: the cursor style the user had
    std::vector<DescribedKey> keys;  // the key strings the entry has that begin with Esc
};

// The entry for the terminal type `term` (as TERM names it) from the
// terminfo database; nothing when the database has no such entry, only a
// generic one that says nothing of the terminal, or a damaged one, whose
// file is then named in `damaged_file` where given.
std::optional<TerminalDescription> read_terminal_description(const std::string& term,
                                                             std::string* damaged_file = nullptr);

}  // namespace tollog::terminal
