/*
 * Feeds KeyDecoder the bytes that terminals send and compares what comes out with the key strings
 * of a PC keyboard. feed takes bytes and the time they came, tick lets time pass, finish ends the
 * input, and take hands out finished keys in order. An unfinished sequence is held until more
 * bytes come, the wait runs out or the input ends. Tables of cases go through decode, while tests
 * of timing and of split reads drive the decoder themselves. Some tests also read terminfo entries
 * of this machine.
 */
#include "terminal/keys/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_keyboard.hpp"
#include "support/terminfo_entries.hpp"
#include "terminal/terminfo/terminal_description.hpp"

namespace tollog::terminal {
namespace {

namespace key = tollog::testing::key;
using Keys = std::vector<std::string>;

// Takes finished keys until there are none. Bytes the decoder still holds back are not touched, so
// a test that wants them settled has to call tick or finish first.
Keys drain(KeyDecoder& decoder) {
    Keys keys;
    while (decoder.has_key()) keys.push_back(decoder.take());
    return keys;
}

// Everything arrives at once and the input then goes quiet.
Keys decode(std::string_view bytes, KeyMap keys = {}) {
    KeyDecoder decoder(std::move(keys));
    decoder.feed(bytes, 0);
    // The wait counts from the feed at time 0 and is over at exactly this moment. Without the tick
    // a lone Esc or a cut character at the end would still be held and would be missing from the
    // result.
    decoder.tick(KeyDecoder::kEscapeWait);
    return drain(decoder);
}

// Puts each key in brackets and writes bytes outside 32 to 126 as a backslash and their decimal
// number, so that key boundaries and NULs can be seen in a failure: Esc followed by a typed
// bracket becomes [\27][[].
std::string readable(const Keys& keys) {
    std::string out;
    for (const std::string& k : keys) {
        out += '[';
        for (const char ch : k) {
            // A plain char may be signed, and the byte 0x82 would then be written as -126 instead
            // of 130.
            const auto c = static_cast<unsigned char>(ch);
            out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\" + std::to_string(c);
        }
        out += ']';
    }
    return out;
}

// A row for the tests that use the built-in table alone: the bytes come in a single read, and then
// the input goes quiet.
struct Case {
    const char* what;
    std::string bytes;
    Keys keys;
};

// With no description given, the built-in table has to know the forms of several terminals at
// once. The number after the semicolon is one more than the sum of the modifiers, with Shift 1,
// Alt 2 and Ctrl 4, so ESC [1;5D is Ctrl+Left and ESC [24;3~ is Alt+F12.
TEST(KeyDecoder, SequencesOfEachTerminalGiveThePcKeys) {
    const std::vector<Case> cases = {
        {"xterm Up, normal and application mode", "\x1b[A\x1bOA", {key::up, key::up}},
        {"xterm Down", "\x1b[B\x1bOB", {key::down, key::down}},
        {"xterm Right, Left", "\x1b[C\x1b[D\x1bOC\x1bOD", {key::right, key::left, key::right, key::left}},
        {"xterm and VTE Home, End", "\x1b[H\x1b[F\x1bOH\x1bOF", {key::home, key::end, key::home, key::end}},
        {"tmux, screen, Linux console Home, End", "\x1b[1~\x1b[4~", {key::home, key::end}},
        {"rxvt Home, End", "\x1b[7~\x1b[8~", {key::home, key::end}},
        {"Ins, Del, PgUp, PgDn",
         "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {key::ins, key::del, key::extended(73), key::extended(81)}},
        {"xterm F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key::f(1), key::f(2), key::f(3), key::f(4)}},
        {"rxvt F1..F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {key::f(1), key::f(2), key::f(3), key::f(4)}},
        {"Linux console F1..F5",
         "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {key::f(1), key::f(2), key::f(3), key::f(4), key::f(5)}},
        {"F5..F10",
         "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {key::f(5), key::f(6), key::f(7), key::f(8), key::f(9), key::f(10)}},
        {"F11, F12", "\x1b[23~\x1b[24~", {key::extended(133), key::extended(134)}},
        {"xterm Ctrl+Left, Ctrl+Right, Ctrl+End",
         "\x1b[1;5D\x1b[1;5C\x1b[1;5F",
         {key::ctrl_left, key::ctrl_right, key::ctrl_end}},
        {"old modifier forms CSI 5D, SS3 5C", "\x1b[5D\x1bO5C", {key::ctrl_left, key::ctrl_right}},
        {"rxvt Ctrl+arrows and Ctrl+End",
         "\x1bOd\x1bOc\x1b[8^",
         {key::ctrl_left, key::ctrl_right, key::ctrl_end}},
        {"Ctrl+End as CSI 4;5~ and CSI 8;5~", "\x1b[4;5~\x1b[8;5~", {key::ctrl_end, key::ctrl_end}},
        {"Shift leaves cursor keys alone", "\x1b[1;2A\x1b[b\x1b[1;2H", {key::up, key::down, key::home}},
        {"Shift+F1, Ctrl+F5, Alt+F12",
         "\x1b[1;2P\x1b[15;5~\x1b[24;3~",
         {key::extended(84), key::extended(98), key::extended(140)}},
        {"rxvt Shift+Ins", "\x1b[2$", {key::extended(82)}},
        {"Shift+Tab", "\x1b[Z", {key::extended(15)}},
    };
    for (const Case& c : cases) EXPECT_EQ(readable(decode(c.bytes)), readable(c.keys)) << c.what;
}

// In application mode a keypad key comes as ESC O and a letter that lies 64 above the character
// meant: p is 112 and gives 0, which is 48, and M is 77 and stands for CR, 13.
TEST(KeyDecoder, TheApplicationKeypadGivesItsCharacters) {
    const std::vector<Case> cases = {
        {"keypad Enter", "\x1bOM", {key::enter}},
        {"keypad digits", "\x1bOp\x1bOq\x1bOy", {"0", "1", "9"}},
        {"keypad operators and point", "\x1bOj\x1bOk\x1bOm\x1bOn\x1bOo", {"*", "+", "-", ".", "/"}},
    };
    for (const Case& c : cases) EXPECT_EQ(readable(decode(c.bytes)), readable(c.keys)) << c.what;
}

// What the keys of each terminal send with the keypad in transmit mode,
// decoded with the keys of its terminfo entry.
TEST(KeyDecoder, KeysOfEachTerminalThroughItsDescription) {
    const struct {
        const char* term;
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"st-256color", "\x1b[2~\x1b[3~\x1b[1;5F", {key::ins, key::del, key::ctrl_end}},
        {"st-256color",
         "\x1b[1~\x1b[4~\x1bOD\x1bOC\x1b[1;5D",
         {key::home, key::end, key::left, key::right, key::ctrl_left}},
        {"st-256color",
         "\x1bOP\x1bOS\x1b[15~\x1b[24~\x1bOM",
         {key::f(1), key::f(4), key::f(5), key::f(12), key::enter}},
        {"xterm",
         "\x1bOH\x1bOF\x1b[2~\x1b[3~\x1b[1;5F",
         {key::home, key::end, key::ins, key::del, key::ctrl_end}},
        {"xterm",
         "\x1bOA\x1bOB\x1b[1;2P\x1b[1;5P\x1b[3;5~",
         {key::up, key::down, key::extended(84), key::extended(94), key::extended(147)}},
        {"rxvt-unicode-256color",
         "\x1b[7~\x1b[8~\x1b[8^\x1bOd\x1bOc\x1b[3^",
         {key::home, key::end, key::ctrl_end, key::ctrl_left, key::ctrl_right, key::extended(147)}},
        {"rxvt-unicode-256color",
         "\x1b[11~\x1b[14~\x1b[A\x1b[D\x1bOM",
         {key::f(1), key::f(4), key::up, key::left, key::enter}},
        {"linux",
         "\x1b[[A\x1b[[E\x1b[1~\x1b[4~\x1b[2~\x1b[3~",
         {key::f(1), key::f(5), key::home, key::end, key::ins, key::del}},
        {"xterm-kitty",
         "\x1bOP\x1bOQ\x1b[2~\x1b[3~\x1bOH\x1bOF\x1b[1;5F",
         {key::f(1), key::f(2), key::ins, key::del, key::home, key::end, key::ctrl_end}},
        {"alacritty",
         "\x1bOH\x1bOF\x1b[2~\x1b[3~\x1b[1;5F\x1b[1;5C",
         {key::home, key::end, key::ins, key::del, key::ctrl_end, key::ctrl_right}},
        {"mlterm", "\x1bOH\x1bOF\x1b[1;5F\x1b[1;2P", {key::home, key::end, key::ctrl_end, key::extended(84)}},
        {"konsole",
         "\x1bOP\x1bO2P\x1bO5P\x1b[1;5F",
         {key::f(1), key::extended(84), key::extended(94), key::ctrl_end}},
        // The console of FreeBSD: keys of its own that only its entry names.
        {"cons25",
         "\x1b[M\x1b[P\x1b[L\x1b[H\x1b[F\x1b[X",
         {key::f(1), key::f(4), key::ins, key::home, key::end, key::f(12)}},
        {"cons25", "\x1b[Z", {key::extended(15)}},  // Shift+Tab, though kf14 has the same string
    };
    for (const auto& c : cases) {
        const auto description = testing::installed_description(c.term);
        // The missing entry has already been recorded as a failure; skipping the row keeps the
        // empty optional from being dereferenced and lets the other terminals be checked.
        if (!description) continue;
        // The entry's strings are looked up first, and the built-in table serves those the entry
        // does not name, so a row may draw on both.
        EXPECT_EQ(readable(decode(c.bytes, KeyMap(description->keys))), readable(c.keys)) << c.term;
    }
}

TEST(KeyDecoder, TheDescriptionComesBeforeTheBuiltInTable) {
    // The built-in table alone does not know the FreeBSD console's F1 and Ins.
    EXPECT_EQ(readable(decode("\x1b[M\x1b[La")), readable({"a"}));
    // A string the description names otherwise than the table does is the
    // description's key; the table still serves what the description lacks.
    const KeyMap keys({{"\x1b[11~", PcKey::F5}, {"\x1b[11~", PcKey::F6}});
    // ESC [11~ stands in the map twice and the first entry wins, giving F5 where the table alone
    // would give F1. ESC [12~ and ESC [1;5D are not in the map and reach the table.
    EXPECT_EQ(readable(decode("\x1b[11~\x1b[12~\x1b[1;5D", keys)),
              readable({key::f(5), key::f(2), key::ctrl_left}));
}

// An unknown name and an empty one both have to give an empty optional; installed_description
// relies on that to report a type that is not installed.
TEST(TerminalDescription, ATypeTheDatabaseDoesNotKnowHasNone) {
    EXPECT_FALSE(read_terminal_description("no-such-terminal-type").has_value());
    EXPECT_FALSE(read_terminal_description("").has_value());
}

TEST(TerminalDescription, SaysWhetherTheCursorCanBePlaced) {
    const struct {
        const char* term;
        bool cursor_addressing;
    } cases[] = {{"xterm", true}, {"linux", true}, {"dumb", false}, {"lpr", false} /* a hardcopy printer */};
    for (const auto& c : cases) {
        const auto description = testing::installed_description(c.term);
        // An entry that is not installed has failed the test already; the check only avoids
        // reading through an empty optional.
        if (description) {
            EXPECT_EQ(description->cursor_addressing, c.cursor_addressing) << c.term;
        }
    }
}

// Different bytes for the same key are made one: 127 and 8 are both Backspace, and CR and LF are
// both Enter. A CR LF pair therefore gives Enter twice, not once.
TEST(KeyDecoder, OrdinaryBytes) {
    const std::vector<Case> cases = {
        {"letters and digits", "aZ09", {"a", "Z", "0", "9"}},
        {"Backspace as 127 and as 8", "\x7f\b", {key::backspace, key::backspace}},
        {"Enter as CR, and LF from a terminal", "\r\n", {key::enter, key::enter}},
        {"Tab", "\t", {key::tab}},
        {"Ctrl+C is an ordinary character", "\x03", {"\x03"}},
        {"the menu characters", ";<=>PH", {";", "<", "=", ">", "P", "H"}},
    };
    for (const Case& c : cases) EXPECT_EQ(readable(decode(c.bytes)), readable(c.keys)) << c.what;
}

// The b behind a sequence shows that swallowing stops at the final byte and takes nothing typed
// after it. A new ESC or a control byte ends the sequence early and keeps its own meaning, so ESC
// [12 and CR give just Enter. The 40 digits make a sequence too long to be a key, which is still
// swallowed up to its final A.
TEST(KeyDecoder, UnknownAndBrokenSequencesAreSwallowedWhole) {
    const std::vector<Case> cases = {
        {"unknown CSI", "a\x1b[99~b", {"a", "b"}},
        {"unknown CSI with parameters and intermediates", "\x1b[1;2;3 zb", {"b"}},
        {"unknown SS3", "\x1bOzb", {"b"}},
        {"a key the PC keyboard lacks (Ctrl+Shift+Tab)", "\x1b[1;5Zb", {"b"}},
        {"a mouse report", "\x1b[<0;12;5Mb", {"b"}},
        {"a sequence broken off by another", "\x1b[1;5\x1b[A", {key::up}},
        {"a sequence broken off by a control byte", "\x1b[12\r", {key::enter}},
        {"noise that never ends", "\x1b[" + std::string(40, '1') + "Ab", {"b"}},
        {"a sequence that never ends, then quiet", "\x1b[1;5", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readable(decode(c.bytes)), readable(c.keys)) << c.what;
}

// A byte that opens no sequence after Esc is decoded afresh as a key of its own. The second of two
// Escs may still open one, so ESC ESC [A gives Esc and Up. ESC [ alone settles into two typed
// keys, unlike ESC [1;5 in the test above, which has parameters already and gives none.
TEST(KeyDecoder, EscapeAloneAndFollowedByOtherKeys) {
    // A literal is split where a hex digit follows a \x escape, since the escape takes in all the
    // hex digits after it and \x1b12 would be read as a single number.
    const std::vector<Case> cases = {
        {"Esc alone once the input is quiet", "\x1b", {key::esc}},
        {"Esc then a digit",
         "\x1b"
         "12",
         {key::esc, "1", "2"}},
        {"Esc twice", "\x1b\x1b", {key::esc, key::esc}},
        {"Esc then a known sequence", "\x1b\x1b[A", {key::esc, key::up}},
        {"Esc then '[' typed alone", "\x1b[", {key::esc, "["}},
    };
    for (const Case& c : cases) EXPECT_EQ(readable(decode(c.bytes)), readable(c.keys)) << c.what;
}

// The deadline tells the caller when to call tick. It is counted from the time given to feed and
// is inclusive: one unit earlier the Esc is still held, at the deadline it comes out.
TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 1000);
    EXPECT_FALSE(decoder.has_key());
    ASSERT_TRUE(decoder.deadline().has_value());
    EXPECT_EQ(*decoder.deadline(), 1000 + KeyDecoder::kEscapeWait);
    decoder.tick(1000 + KeyDecoder::kEscapeWait - 1);
    EXPECT_FALSE(decoder.has_key());
    decoder.tick(1000 + KeyDecoder::kEscapeWait);
    EXPECT_EQ(readable(drain(decoder)), readable({key::esc}));
    // With nothing held there must be no deadline, or a caller that sleeps until it would wake for
    // nothing.
    EXPECT_FALSE(decoder.deadline().has_value());
}

TEST(KeyDecoder, SequencesSplitOverReadsStayWhole) {
    // The last two bytes are e acute in UTF-8, so that some cut falls inside a character as well
    // as inside the escape sequences.
    const std::string sequences =
        "\x1b[1;5D"
        "\x1bOP"
        "\x1b[[E"
        "\x1b[24~"
        "\xc3\xa9";
    const Keys expected = {key::ctrl_left, key::f(1), key::f(5), key::extended(134), "\x82"};
    // Every way of cutting the bytes into two reads, a few milliseconds apart.
    for (std::size_t cut = 0; cut <= sequences.size(); ++cut) {
        // A new decoder for each cut, so that nothing held from one round can complete a sequence
        // in the next. The cuts at 0 and at the full size also try an empty read.
        KeyDecoder decoder;
        decoder.feed(std::string_view(sequences).substr(0, cut), 0);
        // This tick comes ten milliseconds before the wait is over, so it must not settle what the
        // first read left open. The tick after the second read lies beyond that read's wait too,
        // and by then nothing may be lost or held.
        decoder.tick(KeyDecoder::kEscapeWait - 10);
        decoder.feed(std::string_view(sequences).substr(cut), KeyDecoder::kEscapeWait - 10);
        decoder.tick(2 * KeyDecoder::kEscapeWait);
        EXPECT_EQ(readable(drain(decoder)), readable(expected)) << "cut after byte " << cut;
    }
}

// feed has to compare its own time with the end of the wait before it joins new bytes to held
// ones. The Esc was held from 0 and the rest comes 5 after the wait ended, so the result is three
// typed keys and not Up.
TEST(KeyDecoder, BytesAfterTheWaitBeginNoSequenceWithTheEsc) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 0);
    decoder.feed("[A", KeyDecoder::kEscapeWait + 5);  // nobody called tick() in between
    decoder.tick(3 * KeyDecoder::kEscapeWait);
    EXPECT_EQ(readable(drain(decoder)), readable({key::esc, "[", "A"}));
}

TEST(KeyDecoder, EndOfInputSettlesAtOnce) {
    KeyDecoder decoder;
    decoder.feed("x\x1b", 0);
    // finish settles the held Esc with no time passing: no tick is called here, and the wait has
    // not run.
    decoder.finish();
    EXPECT_EQ(readable(drain(decoder)), readable({"x", key::esc}));
}

// C3 A9 is U+00E9 and becomes 130, the byte 0x82. A character without a code, or a broken one,
// gives a single kForeignCharacter however many bytes it had, and the letter after it is still
// decoded. E0 80 AF is a slash written in too many bytes and must not be taken for a slash. Greek
// beta shares code 225 with the sharp s.
TEST(KeyDecoder, Utf8CharactersBecomeTheirCodePage437Codes) {
    const std::string foreign = KeyDecoder::kForeignCharacter;
    const std::vector<Case> cases = {
        {"e acute, u umlaut, sharp s", "\xc3\xa9\xc3\xbc\xc3\x9f", {"\x82", "\x81", "\xe1"}},
        {"pound sign, one half, degree", "\xc2\xa3\xc2\xbd\xc2\xb0", {"\x9c", "\xab", "\xf8"}},
        {"a box drawing character", "\xe2\x95\x94", {"\xc9"}},
        {"the Greek beta typed for the sharp s", "\xce\xb2", {"\xe1"}},
        {"the euro sign has no code",
         "\xe2\x82\xac"
         "a",
         {foreign, "a"}},
        {"an emoji has no code",
         "\xf0\x9f\x98\x80"
         "a",
         {foreign, "a"}},
        {"a Latin-1 byte is no UTF-8",
         "\xe9"
         "a",
         {foreign, "a"}},
        {"a stray continuation run is one character",
         "\x80\x80\x80"
         "a",
         {foreign, "a"}},
        {"a character cut short",
         "\xe2\x95"
         "a",
         {foreign, "a"}},
        {"an overlong form", "\xe0\x80\xaf", {foreign}},
        {"a cut character at the end of the input", "\xc3", {foreign}},
    };
    for (const Case& c : cases) EXPECT_EQ(readable(decode(c.bytes)), readable(c.keys)) << c.what;
}

// clear drops the finished a and b and also the half sequence ESC [1; that is still held. Had that
// stayed, the 5D fed next would have completed Ctrl+Left; now it is two typed characters.
TEST(KeyDecoder, ClearThrowsAwayKeysAndPendingBytes) {
    KeyDecoder decoder;
    decoder.feed("ab\x1b[1;", 0);
    decoder.clear();
    EXPECT_FALSE(decoder.has_key());
    EXPECT_FALSE(decoder.deadline().has_value());
    decoder.feed("5D", 1);
    EXPECT_EQ(readable(drain(decoder)), readable({"5", "D"}));
}

}  // namespace
}  // namespace tollog::terminal

namespace tollog::terminal {
namespace {

// Whatever the bytes, the keys do not depend on how reads cut them, as long
// as the pieces come within the wait: a cheap fuzz with a fixed seed.
TEST(KeyDecoder, AnyBytesDecodeAlikeHoweverTheyAreCut) {
    // A linear congruential generator in unsigned 32-bit arithmetic, where overflow wraps by
    // definition, so each run tries the same cases. The shift drops the low eight bits, which
    // repeat after short periods in such a generator.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Mostly the bytes of sequences, so that the cases reach deep into them.
    const std::string alphabet =
        "\x1b\x1b\x1b[[[OOO~;;;0123456789ABCDPQRS^$@az\r\n\x7f\x03\xc3\xa9\xe2\x95\x94\xf0\x80";
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        // From 0 to 23 bytes, so empty input is tried as well.
        const auto length = next() % 24;
        // A byte that stands in the alphabet several times is drawn more often: ESC, the bracket,
        // O and the semicolon each come up three times as often as a digit.
        for (std::uint32_t i = 0; i < length; ++i) bytes += alphabet[next() % alphabet.size()];

        KeyDecoder whole;
        whole.feed(bytes, 0);
        whole.finish();
        KeyDecoder cut;
        for (std::size_t at = 0; at < bytes.size();) {
            // Pieces of 1 to 4 bytes. substr clips the last one, so at may end up past the size,
            // which the loop condition allows for.
            const std::size_t piece = 1 + next() % 4;
            // The time stays 0 for every piece, so no wait can run out between them and only the
            // cutting differs from the whole feed.
            cut.feed(std::string_view(bytes).substr(at, piece), 0);
            at += piece;
        }
        cut.finish();

        std::vector<std::string> a, b;
        while (whole.has_key()) a.push_back(whole.take());
        while (cut.has_key()) b.push_back(cut.take());
        ASSERT_EQ(a, b) << "round " << round;
        for (const std::string& key : a) {
            ASSERT_FALSE(key.empty());
            // A key is one byte, or a NUL and a second byte for the extended keys; a sequence
            // passed on undecoded would show here.
            ASSERT_TRUE(key.size() == 1 || (key.size() == 2 && key[0] == '\0')) << "round " << round;
            ASSERT_NE(key, "\x1b[") << "round " << round;
        }
    }
}

}  // namespace
}  // namespace tollog::terminal
