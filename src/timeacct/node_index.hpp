#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "timeacct/node_texts.hpp"

namespace tollog::timeacct {

// Finds the slot of a node code among slots 1..34 of a node-code array with
// one hash probe or a few, instead of comparing the code with every slot in
// turn. The answer is the one a search from slot 1 upward would give: the
// first slot whose code equals the given one byte for byte, length
// included, or 0 when none does. Codes are at most seven bytes long (the
// node codes have five); a longer code is never found.
class NodeIndex {
public:
    explicit NodeIndex(const NodeTexts& node_codes);

    int find(std::string_view code) const noexcept {
        if (code.size() > kLongestKey) return 0;
        const std::uint64_t key = key_of(code);
        for (std::size_t i = bucket_of(key);; i = (i + 1) & kMask) {
            const Entry& entry = entries_[i];
            if (entry.slot == 0 || entry.key == key) return entry.slot;
        }
    }

private:
    // Up to seven bytes of a code and its length, packed into one number so
    // that codes of different lengths never share a key.
    static constexpr std::size_t kLongestKey = 7;
    static constexpr std::size_t kBuckets = 128;  // a power of two, under half full
    static constexpr std::size_t kMask = kBuckets - 1;

    struct Entry {
        std::uint64_t key = 0;
        int slot = 0;  // 0: the bucket is free
    };

    static std::uint64_t key_of(std::string_view code) noexcept {
        std::uint64_t key = code.size();
        for (const char c : code) key = (key << 8) | static_cast<unsigned char>(c);
        return key;
    }
    static std::size_t bucket_of(std::uint64_t key) noexcept {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 57);
    }

    std::array<Entry, kBuckets> entries_{};
};

}  // namespace tollog::timeacct
