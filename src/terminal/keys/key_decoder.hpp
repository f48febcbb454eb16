#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/keys/key_table.hpp"

namespace tollog::terminal {

// Turns the bytes a terminal (or a pipe) sends into PC keys: one character
// for an ordinary key, code 0 and the scan code for an extended key. A pure
// piece of code: it is fed bytes together with the time they arrived, in
// milliseconds on any steady clock, and does no input or output itself.
//
// - Escape sequences of the key map (the terminal's description, then the
//   built-in table) become their PC key; a sequence that is well formed
//   but unknown is swallowed whole, never seen as stray characters. Esc
//   followed by a byte that begins no sequence is Esc, then that byte as a
//   key of its own. A sequence is framed by its own syntax (CSI and SS3 of
//   ECMA-48, the Linux console's CSI [ and a letter), not by the key map:
//   a described string of another shape never matches.
// - A lone Esc is the key 27 once no further byte followed it for
//   kEscapeWait milliseconds (or at once when the input ends).
// - Backspace (127 or 8) is 8; Enter is 13 and a line feed counts as Enter;
//   every other byte below 128 is itself (Ctrl+C is the character 3).
// - A UTF-8 character that code page 437 has (codes 128..255) is that code.
//   Any other character outside ASCII, and bytes that are not UTF-8, give
//   kForeignCharacter once per character: an extended key that no PC key
//   has, so that console input treats it as "any other key" and beeps.
// - The suspend character, when one is set (suspend_character()), gives
//   kSuspend in place of a key: the terminal, not the program, answers it.
//   Only the byte itself counts, not a character that decodes to the same
//   code.
class KeyDecoder {
public:
    using Millis = std::int64_t;

    static constexpr Millis kEscapeWait = 50;
    static inline const std::string kForeignCharacter{'\0', '\xFF'};
    // Never a key: the suspend character was typed here.
    static inline const std::string kSuspend{'\0', '\0', 'Z'};

    // The built-in key table alone, or with the keys of a description.
    KeyDecoder() = default;
    explicit KeyDecoder(KeyMap keys) : keys_known_(std::move(keys)) {}

    // Bytes that arrived at time `now`.
    void feed(std::string_view bytes, Millis now);

    // Time has passed: a sequence begun more than kEscapeWait ago and still
    // incomplete is settled (a lone Esc becomes the Esc key).
    void tick(Millis now);

    // The input has ended: whatever is pending is settled at once.
    void finish();

    // When tick() has to be called to settle what is pending, if anything is.
    std::optional<Millis> deadline() const;

    bool has_key() const noexcept { return !keys_.empty(); }
    std::string take();

    // Throws away decoded keys and pending bytes.
    void clear();

    // The byte that gives kSuspend from now on; nothing: none does.
    void set_suspend_character(std::optional<unsigned char> byte) noexcept { suspend_ = byte; }
    std::optional<unsigned char> suspend_character() const noexcept { return suspend_; }

private:
    enum class Outcome { Done, Incomplete };

    void decode(bool settle);
    Outcome decode_escape(bool settle);
    Outcome decode_utf8(bool settle);
    void emit(std::string key) { keys_.push_back(std::move(key)); }
    void consume(std::size_t n) { pending_.erase(0, n); }

    KeyMap keys_known_;
    std::string pending_;    // bytes not yet decoded (an incomplete sequence)
    bool skipping_ = false;  // inside a sequence too long to be a key
    Millis last_byte_ = 0;
    std::optional<unsigned char> suspend_;
    std::deque<std::string> keys_;
};

}  // namespace tollog::terminal
