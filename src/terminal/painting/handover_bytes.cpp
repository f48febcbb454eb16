/*
 * Builds the bytes for taking the screen over and giving it back as plain strings; sending them is
 * left to the caller.
 */
#include "terminal/painting/handover_bytes.hpp"

#include "terminal/painting/control_sequences.hpp"
#include "terminal/painting/viewport.hpp"

namespace tollog::terminal {

std::string restore_bytes(std::optional<WindowSize> size, std::string_view keypad_local,
                          std::string_view cursor_style_back) {
    std::string out = std::string(keypad_local) + std::string(sequence::kAttributesReset) +
                      std::string(cursor_style_back) + std::string(sequence::kCursorVisible) +
                      std::string(sequence::kAutowrapOn);
    // A 30-row window puts the cursor on row 26; a 10-row one on row 10, where the line end
    // scrolls; an unknown size counts as 25 rows.
    if (size && size->rows > kRows)
        out += sequence::cursor_to(kRows + 1, 1);
    else
        out += sequence::cursor_to(viewport_for(size).rows, 1) + "\r\n";
    return out;
}

std::string takeover_bytes(std::string_view keypad_transmit) {
    return std::string(sequence::kAutowrapOff) + std::string(sequence::kCursorHidden) +
           std::string(keypad_transmit);
}

}  // namespace tollog::terminal
