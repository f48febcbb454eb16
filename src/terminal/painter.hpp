#pragma once

#include <array>
#include <string>

#include "terminal/capabilities.hpp"
#include "terminal/frame.hpp"

namespace tollog::terminal {

// The part of the terminal the picture may use: its top-left corner, at
// most 25 rows by 80 columns, less when the window is smaller.
struct Viewport {
    int rows = kRows;
    int columns = kColumns;
    // True when the terminal's window is wider than the viewport, so that
    // writing the viewport's last column leaves the cursor one column on
    // (autowrap is off, and a terminal's last column keeps the cursor).
    bool room_on_the_right = false;

    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// Turns a change of the picture into the bytes that show it: only the
// cells that changed, each run of cells in one attribute after one SGR that
// names only what differs, cursor moves only where the next changed cell is
// not where the last one left the cursor. A pure function of its inputs.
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
};

}  // namespace tollog::terminal
