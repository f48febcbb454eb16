#pragma once

#include <cstdint>
#include <string>

#include "terminal/terminfo/capabilities.hpp"

namespace tollog::terminal {

// One of the 16 colours of the PC text screen, in every form a terminal may
// want it.
struct PcColour {
    int ansi;           // 0..15: the ANSI colour a PC colour looks like
    std::uint32_t rgb;  // 0xRRGGBB of the PC screen
};

// PC colour 0..15 (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 white, 8..15 the bright forms).
const PcColour& pc_colour(int index) noexcept;

// The entry 16..255 of the xterm 256-colour palette nearest to an RGB
// colour (entries 0..15 are left out: each terminal sets them its own way).
int nearest_palette_256(std::uint32_t rgb) noexcept;

// SGR parameters (without CSI and "m") that select a PC colour as
// foreground or as background.
std::string foreground_parameters(int pc_index, ColourDepth depth);
std::string background_parameters(int pc_index, ColourDepth depth);

// The SGR parameters that stand for a PC colour pair on a terminal without
// colours, each beginning with the reset ("0", "0;1", "0;2;7"): a VT100
// has no way to end one rendition alone. The background red, with which
// every screen marks what it puts forward (the menu's bar and the marked
// label, the key-wait prompt, the error notice, the listing's warning), is
// reverse video; every other background is the terminal's own. A bright
// foreground is bold, dark grey (the drop shadow) dim; the other
// foregrounds, black among them, are the terminal's own text. Only the
// renditions given are used.
std::string monochrome_parameters(int foreground, int background, const Renditions& renditions);

}  // namespace tollog::terminal
