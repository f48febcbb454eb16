/*
 * Scans the text once from the left; at each position it copies a printable character, doubles a
 * backslash or escapes a single byte.
 */
#include "shell/shown_text.hpp"

#include "terminal/charset/utf8.hpp"

namespace tollog::shell {
namespace {

void append_escaped(std::string& out, unsigned char byte) {
    constexpr std::string_view kHex = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The length of the UTF-8 character that starts at `at` when it is whole
// and no control character (C1 controls are U+0080..U+009F), else 0.
std::size_t printable_utf8_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto length = static_cast<std::size_t>(terminal::utf8_length(lead));
    // A character cut short by the end of the text gets 0, which also keeps the loop below inside
    // the text.
    if (length < 2 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!terminal::utf8_continuation(static_cast<unsigned char>(text[at + i]))) return 0;
    }
    // C2 9B is U+009B and gets 0; C2 A0 is U+00A0 and passes.
    if (lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) return 0;
    return length;
}

}  // namespace

std::string shown(std::string_view argument) {
    std::string out;
    for (std::size_t i = 0; i < argument.size();) {
        const auto byte = static_cast<unsigned char>(argument[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += argument[i++];
        } else if (byte == '\\') {
            // Doubled so that a typed \x1b, shown as \\x1b, differs from a real byte 1B.
            out += "\\\\";
            ++i;
        } else if (const std::size_t length = byte >= 0x80 ? printable_utf8_length(argument, i) : 0) {
            out += argument.substr(i, length);
            i += length;
        } else {
            // Only this byte is used up: E2 followed by "A" gives \xe2A.
            append_escaped(out, byte);
            ++i;
        }
    }
    return out;
}

}  // namespace tollog::shell
