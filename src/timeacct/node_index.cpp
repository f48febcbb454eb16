#include "timeacct/node_index.hpp"

#include <vector>

namespace tollog::timeacct {
namespace {

struct Code {
    std::uint64_t key;
    int slot;
};

// A fixed sequence of odd 64-bit multipliers to try, the same on every run.
std::uint64_t candidate_multiplier(std::uint64_t attempt) noexcept {
    std::uint64_t z = (attempt + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return (z ^ (z >> 31)) | 1;
}

}  // namespace

NodeIndex::NodeIndex(const NodeTexts& node_codes) {
    // Each code once, with the first slot that holds it.
    std::vector<Code> codes;
    for (int k = 1; k <= kNodes; ++k) {
        const std::string_view code = node_codes[static_cast<std::size_t>(k)];
        if (code.size() > kLongestKey) continue;
        const std::uint64_t key = key_of(code);
        bool seen = false;
        for (const Code& earlier : codes) seen = seen || earlier.key == key;
        if (!seen) codes.push_back({key, k});
    }

    // The first multiplier that gives every code a bucket of its own; about
    // one in nine does. Should none of those tried do so, the one with the
    // fewest codes out of place is kept, and those are found a few buckets
    // further on.
    constexpr std::uint64_t kAttempts = 1000;
    std::size_t fewest_moved = codes.size() + 1;
    for (std::uint64_t attempt = 0; attempt < kAttempts && fewest_moved != 0; ++attempt) {
        const std::uint64_t multiplier = candidate_multiplier(attempt);
        std::array<bool, kBuckets> used{};
        std::size_t moved = 0;
        for (const Code& code : codes) {
            const std::size_t bucket = bucket_of(code.key, multiplier);
            if (used[bucket]) ++moved;
            used[bucket] = true;
        }
        if (moved < fewest_moved) {
            fewest_moved = moved;
            multiplier_ = multiplier;
        }
    }

    keys_.fill(kFree);
    for (const Code& code : codes) {
        std::size_t i = bucket_of(code.key, multiplier_);
        while (keys_[i] != kFree) i = (i + 1) & kMask;
        keys_[i] = code.key;
        slots_[i] = code.slot;
    }
}

}  // namespace tollog::timeacct
