#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tollog::terminal {

// The extended keys of the PC keyboard that terminals send as sequences.
enum class PcKey {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    BackTab,
};

// Modifier bits as xterm counts them in "CSI 1;m X": m = 1 + the sum.
enum Modifier : int { kNoModifier = 0, kShift = 1, kAlt = 2, kControl = 4, kMeta = 8 };

// One sequence a terminal sends for a key.
struct KeySequence {
    std::string_view bytes;
    PcKey key;
    int modifiers = kNoModifier;
};

// Every key sequence the decoder knows, unmodified, in the forms of xterm
// (normal and application cursor mode), VTE, tmux and screen, rxvt and the
// Linux console. Modified forms are not listed: the xterm modifier
// parameter ("CSI 1;5D", "CSI 15;2~", "SS3 5D") and the rxvt final bytes
// ("CSI 5^" Control, "CSI 5$" Shift, "CSI 5@" both) are read off the
// sequence, and the key is found by its unmodified row.
std::span<const KeySequence> key_sequences() noexcept;

// The PC form of a key with modifiers (code 0 and the scan code), or
// nothing when the PC keyboard has no such key (then it is swallowed).
// Shift leaves the cursor keys as they are; Control and Alt give their own
// scan codes (Ctrl+Left 115, Ctrl+Right 116, Ctrl+End 117, ...).
std::optional<std::string> pc_key(PcKey key, int modifiers);

// The PC key for a complete escape sequence (ESC included), or nothing when
// the sequence is unknown or has no PC form.
std::optional<std::string> key_for_sequence(std::string_view sequence);

// A key as the terminal's own description names it: the bytes the terminal
// sends for it.
struct DescribedKey {
    std::string bytes;
    PcKey key;
    int modifiers = kNoModifier;

    friend bool operator==(const DescribedKey&, const DescribedKey&) = default;
};

// The keys the decoder knows: the ones the terminal's description names,
// then the built-in table for everything the description lacks (or for a
// terminal that has none).
class KeyMap {
public:
    KeyMap() = default;
    explicit KeyMap(std::vector<DescribedKey> described) : described_(std::move(described)) {}

    // The PC key for a complete escape sequence, or nothing when neither
    // the description nor the built-in table knows it.
    std::optional<std::string> key_for(std::string_view sequence) const;

private:
    std::vector<DescribedKey> described_;
};

}  // namespace tollog::terminal
