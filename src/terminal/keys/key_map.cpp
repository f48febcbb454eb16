#include "terminal/keys/key_map.hpp"

namespace tollog::terminal {

std::optional<std::string> KeyMap::key_for(std::string_view sequence) const {
    // The first of the description's keys with these bytes: plain keys are
    // listed before modified ones, so a string named twice is the plain key.
    for (const DescribedKey& described : described_)
        if (described.bytes == sequence) return pc_key(described.key, described.modifiers);
    return key_for_sequence(sequence);
}

}  // namespace tollog::terminal
