#include "timeacct/node_index.hpp"

namespace tollog::timeacct {

NodeIndex::NodeIndex(const NodeTexts& node_codes) {
    for (int k = 1; k <= kNodes; ++k) {
        const std::string_view code = node_codes[static_cast<std::size_t>(k)];
        if (code.size() > kLongestKey) continue;
        const std::uint64_t key = key_of(code);
        std::size_t i = bucket_of(key);
        while (entries_[i].slot != 0 && entries_[i].key != key) i = (i + 1) & kMask;
        // A code met again in a later slot keeps the earlier slot.
        if (entries_[i].slot == 0) entries_[i] = {key, k};
    }
}

}  // namespace tollog::timeacct
