#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "timeacct/node_texts.hpp"
#include "timeacct/quick_rules.hpp"

namespace tollog::timeacct {

// Finds the slot of a node code among slots 1..34 of a node-code array in
// one hash probe instead of comparing the code with every slot in turn. The
// answer is the one a search from slot 1 upward would give: the first slot
// whose code equals the given one byte for byte, length included, or 0 when
// none does. Codes are at most seven bytes long (the node codes have five);
// a longer code is never found.
class NodeIndex {
public:
    explicit NodeIndex(const NodeTexts& node_codes);

    int find(std::string_view code) const noexcept {
        if (code.size() > kLongestKey) return 0;
        return slots_[bucket_for(key_of(code))];  // a free bucket's slot is 0
    }

private:
    static constexpr std::size_t kLongestKey = 7;
    static constexpr std::size_t kBuckets = 256;  // one for each top byte of a hash; at most 34 in use
    static constexpr std::uint64_t kFree = ~std::uint64_t{0};  // the key of no code

    // The bytes of a code and its length, packed into one number so that
    // codes of different lengths never share a key: byte k of the code in
    // byte k of the number, the length in the top byte. A code of five
    // bytes, the usual length, is put together from two loads.
    static std::uint64_t key_of(std::string_view code) noexcept {
        const auto byte = [&](std::size_t k) {
            return std::uint64_t{static_cast<unsigned char>(code[k])} << (8 * k);
        };
        std::uint64_t key = std::uint64_t{code.size()} << 56;
        if (code.size() == 5) return key | quick::load<std::uint32_t>(code.data()) | byte(4);
        for (std::size_t k = 0; k < code.size(); ++k) key |= byte(k);
        return key;
    }
    // The bucket where the probe for a key stops: the key's own, or the first
    // free one. The multiplier gives each of the table's codes a bucket of its
    // own: a code is found at the first probe, and one of no node meets a free
    // bucket about as soon.
    std::size_t bucket_for(std::uint64_t key) const noexcept {
        std::size_t i = static_cast<std::size_t>((key * 0xBF58476D1CE4E5B9ULL) >> 56);
        while (keys_[i] != key && keys_[i] != kFree) i = (i + 1) % kBuckets;
        return i;
    }

    std::array<std::uint64_t, kBuckets> keys_;
    std::array<int, kBuckets> slots_{};
};

}  // namespace tollog::timeacct
