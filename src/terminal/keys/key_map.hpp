#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/keys/key_table.hpp"

namespace tollog::terminal {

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
