/*
 * Checks the conversions between code page 437 and Unicode in both directions, the UTF-8 form and
 * the ASCII look-alikes. Single codes are compared with known characters, and loops over the codes
 * then check what has to hold for a whole range: printable, distinct, and reversible from 128 up.
 */
#include "terminal/charset/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tollog::terminal {
namespace {

TEST(Cp437, SpotChecksAcrossTheTable) {
    const struct {
        int code;
        char32_t unicode;
    } cases[] = {
        {0, U' '},        {1, U'\u263A'},   {3, U'\u2665'},   {7, U'\u2022'},   {10, U'\u25D9'},
        {13, U'\u266A'},  {24, U'\u2191'},  {31, U'\u25BC'},  {32, U' '},       {65, U'A'},
        {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'}, {130, U'\u00E9'}, {158, U'\u20A7'},
        {176, U'\u2591'}, {178, U'\u2593'}, {179, U'\u2502'}, {186, U'\u2551'}, {187, U'\u2557'},
        {188, U'\u255D'}, {196, U'\u2500'}, {200, U'\u255A'}, {201, U'\u2554'}, {205, U'\u2550'},
        {218, U'\u250C'}, {219, U'\u2588'}, {220, U'\u2584'}, {223, U'\u2580'}, {224, U'\u03B1'},
        {225, U'\u00DF'}, {227, U'\u03C0'}, {236, U'\u221E'}, {248, U'\u00B0'}, {254, U'\u25A0'},
        {255, U'\u00A0'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(c.code)), c.unicode) << "code " << c.code;
    EXPECT_EQ(cp437_utf8(201), "\u2554");
    EXPECT_EQ(cp437_utf8(65), "A");
}

TEST(Cp437, EveryCodeShowsAsItsOwnPrintableCharacter) {
    std::set<char32_t> seen;
    // Code 0 is left out because it shows as a space, as 32 does; with it, 256 codes would give
    // only 255 different characters and the count below could not prove them distinct.
    for (int code = 1; code < 256; ++code) {
        const char32_t c = cp437_to_unicode(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "code " << code << " would reach the terminal as a control";
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 255u) << "two codes share a character";
}

TEST(Cp437, TypedCharactersComeBackAsTheirCodes) {
    // Starts at 128 because the way back is not meant for each code: the glyph of code 1, for one,
    // has to give nothing.
    for (int code = 128; code < 256; ++code) {
        const auto back = unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << "code " << code;
        EXPECT_EQ(*back, code);
    }
    EXPECT_FALSE(unicode_to_cp437(U'\u20AC').has_value());  // the euro sign
    EXPECT_FALSE(unicode_to_cp437(U'\u263A').has_value());  // a glyph of a control code
}

TEST(Cp437, AsciiLookAlikesForFramesBlocksAndShades) {
    // 130, an accented letter, has no look-alike here and becomes a question mark, while 0 becomes
    // a space like its glyph.
    const struct {
        int code;
        char ascii;
    } cases[] = {
        {201, '+'}, {205, '-'}, {186, '|'}, {196, '-'}, {179, '|'}, {197, '+'}, {187, '+'},
        {219, '#'}, {176, '#'}, {178, '#'}, {0, ' '},   {65, 'A'},  {130, '?'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp437_ascii(static_cast<std::uint8_t>(c.code)), c.ascii) << "code " << c.code;
}

}  // namespace
}  // namespace tollog::terminal
