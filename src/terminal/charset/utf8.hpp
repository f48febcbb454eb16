#pragma once

#include <string>

namespace tollog::terminal {

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t character);

// The number of bytes a UTF-8 sequence with this lead byte has, or 0 when
// the byte cannot begin one (a continuation byte, an overlong lead, or a
// value beyond U+10FFFF).
int utf8_length(unsigned char lead) noexcept;

inline bool utf8_continuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

}  // namespace tollog::terminal
