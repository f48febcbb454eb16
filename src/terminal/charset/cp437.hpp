#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tollog::terminal {

// Code page 437, the character set of the PC screen and keyboard.

// The Unicode character a code shows on the PC screen. Codes 1..31 and 127
// are their glyphs (smileys, card suits, arrows, the house), not controls;
// code 0 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t code) noexcept;

// The same character in UTF-8, ready to send to a terminal.
std::string_view cp437_utf8(std::uint8_t code) noexcept;

// What a terminal without UTF-8 shows instead: the code itself for printable
// ASCII, and for the rest a plain ASCII look-alike (+ - | for the frames,
// # for blocks and shades, ? where nothing fits).
char cp437_ascii(std::uint8_t code) noexcept;

// The code of a typed character, for characters outside ASCII that the PC
// keyboard could also type (codes 128..255). Empty when the character has
// no such form.
std::optional<std::uint8_t> unicode_to_cp437(char32_t character) noexcept;

}  // namespace tollog::terminal
