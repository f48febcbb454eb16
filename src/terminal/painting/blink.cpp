/*
 * Tells whether a picture has blinking cells and draws either phase into a copy, leaving the
 * caller's frame as it was.
 */
#include "terminal/painting/blink.hpp"

#include <algorithm>

namespace tollog::terminal {

bool holds_blinking(const Frame& frame) noexcept {
    return std::any_of(frame.cells.begin(), frame.cells.end(),
                       [](const Cell& cell) { return blinks(cell.attribute); });
}

Frame drawn_in_phase(const Frame& frame, BlinkPhase phase) noexcept {
    Frame drawn = frame;
    for (Cell& cell : drawn.cells) {
        if (!blinks(cell.attribute)) continue;
        // Clearing only bit 7 keeps both colours: 0x8F becomes 0x0F.
        cell.attribute = static_cast<std::uint8_t>(cell.attribute & ~kBlinkBit);
        if (phase == BlinkPhase::Hidden) cell.code = 32;
    }
    return drawn;
}

}  // namespace tollog::terminal
