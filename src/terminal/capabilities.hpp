#pragma once

#include <string_view>

namespace tollog::terminal {

// How colours reach the terminal: the 16 ANSI colours, the 256-colour
// palette of xterm, or 24-bit RGB (the exact PC palette).
enum class ColourDepth { Ansi16, Palette256, TrueColour };

// What the terminal can show, chosen once at start and passed as data.
struct Capabilities {
    ColourDepth colours = ColourDepth::Ansi16;
    bool utf8 = true;  // false: CP437 glyphs fall back to ASCII look-alikes
    bool window_ops = false;  // understands the xterm request to resize its window
};

// The choice from the terminal's type (TERM), its colour claim (COLORTERM)
// and the character set of the locale (the first of LC_ALL, LC_CTYPE, LANG
// that is set). Empty texts stand for unset variables.
Capabilities capabilities_from(std::string_view term, std::string_view colorterm, std::string_view locale);

// The same from the environment: the one place where the program reads it.
Capabilities capabilities_from_environment();

}  // namespace tollog::terminal
