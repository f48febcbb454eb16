#pragma once

#include <array>
#include <string>

#include "terminal/painting/frame.hpp"
#include "terminal/painting/viewport.hpp"
#include "terminal/terminfo/capabilities.hpp"

namespace tollog::terminal {

// Turns a change of the picture into the bytes that show it: only the
// cells that changed, each run of cells in one attribute after one SGR that
// names only what differs, cursor moves only where the next changed cell is
// not where the last one left the cursor. A pure function of its inputs.
// A cell's blink bit is never sent (no terminal is asked to blink): the
// caller paints the frame as drawn in one phase of the blink.
class Painter {
public:
    explicit Painter(const Capabilities& capabilities);

    // The bytes that bring a terminal showing `shown` to `next`. `shown`
    // null means the terminal's contents are unknown: everything is erased
    // and painted. Returns the empty text when nothing changed.
    std::string paint(const Frame* shown, const Frame& next, const Viewport& viewport) const;

private:
    class Run;

    Capabilities capabilities_;
    std::array<std::string, 256> glyphs_;
    // The attribute whose SGR a cell's attribute is sent with: the same
    // without its blink bit, or without colours the first one that looks
    // the same.
    std::array<std::uint8_t, 256> looks_;
};

}  // namespace tollog::terminal
