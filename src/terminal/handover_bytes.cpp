/*
 * Builds the strings for both directions of the handover and sends nothing itself; restoring turns
 * autowrap and the cursor, both switched off by the takeover, on again.
 */
#include "terminal/handover_bytes.hpp"

#include "terminal/control_sequences.hpp"
#include "terminal/viewport.hpp"

namespace tollog::terminal {

std::string restore_bytes(std::optional<WindowSize> size, std::optional<WindowSize> size_before) {
    std::string out = std::string(sequence::kAttributesReset) + std::string(sequence::kCursorShapeReset) +
                      std::string(sequence::kCursorVisible) + std::string(sequence::kAutowrapOn);
    // An unknown size takes the else branch too, where the line end provides the fresh line.
    if (size && size->rows > kRows)
        out += sequence::cursor_to(kRows + 1, 1);
    else
        out += sequence::cursor_to(viewport_for(size).rows, 1) + "\r\n";
    // Comes last, so the cursor is placed by `size` before the window changes.
    if (size_before) out += sequence::resize_request(size_before->rows, size_before->columns);
    return out;
}

std::string takeover_bytes() {
    return std::string(sequence::kAutowrapOff) + std::string(sequence::kCursorHidden);
}

}  // namespace tollog::terminal
