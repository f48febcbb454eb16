/*
 * Cuts the item out of the entry with one index, at, which moves from the first character that
 * counts to just past the item, so that a single check of the rest decides between item and
 * refusal.
 */
#include "screenkit/entry_parser.hpp"

#include <algorithm>

namespace tollog::screenkit {
namespace {

std::size_t skip_blanks(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    return at;
}

}  // namespace

std::optional<std::string> parse_entry(std::string_view entry) {
    std::size_t at = entry.find_first_not_of(" \t\n");
    if (at == std::string_view::npos) return std::string();

    std::string_view item;
    if (entry[at] == '"') {
        const std::size_t first = at + 1;
        const std::size_t closing = entry.find('"', first);
        if (closing == std::string_view::npos) {
            item = entry.substr(first);
            at = entry.size();
        } else {
            item = entry.substr(first, closing - first);
            at = closing + 1;
        }
    } else {
        const std::size_t comma = std::min(entry.find(',', at), entry.size());
        item = entry.substr(at, comma - at);
        // For an entry of "," the item is empty: npos + 1 wraps to 0, so it stays empty, and the
        // comma left at the index then refuses the entry.
        item = item.substr(0, item.find_last_not_of(' ') + 1);
        at = comma;
    }

    if (skip_blanks(entry, at) != entry.size()) return std::nullopt;
    return std::string(item);
}

}  // namespace tollog::screenkit
