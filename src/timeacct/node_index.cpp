#include "timeacct/node_index.hpp"

namespace tollog::timeacct {

// Each code once, in the bucket its probe meets first, with the first slot
// that holds it: a later slot with the same code is never found.
NodeIndex::NodeIndex(const NodeTexts& node_codes) {
    keys_.fill(kFree);
    for (int k = 1; k <= kNodes; ++k) {
        const std::string_view code = node_codes[static_cast<std::size_t>(k)];
        if (code.size() > kLongestKey) continue;
        const std::uint64_t key = key_of(code);
        const std::size_t i = bucket_for(key);
        if (keys_[i] == key) continue;
        keys_[i] = key;
        slots_[i] = k;
    }
}

}  // namespace tollog::timeacct
