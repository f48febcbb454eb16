#pragma once

namespace tollog::terminal {

// How colours reach the terminal: the 16 ANSI colours, the 256-colour
// palette of xterm, or 24-bit RGB (the exact PC palette).
enum class ColourDepth { Ansi16, Palette256, TrueColour };

// What the terminal can show, chosen once at start and passed as data.
struct Capabilities {
    ColourDepth colours = ColourDepth::Ansi16;
    bool utf8 = true;  // false: CP437 glyphs fall back to ASCII look-alikes
};

}  // namespace tollog::terminal
