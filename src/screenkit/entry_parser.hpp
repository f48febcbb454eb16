#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tollog::screenkit {

// The one item of a typed entry, or nothing when the entry is refused.
//
// Leading blanks, tabs and line feeds are skipped. An item that begins with
// a quotation mark is everything after it up to the next quotation mark (or
// the end of the entry), kept exactly, blanks included. Any other item runs
// up to the first comma (or the end) and loses its trailing blanks. After the
// item only blanks may follow: anything else (a comma, text after a closing
// quotation mark) refuses the entry, because the entry holds one item only.
std::optional<std::string> parse_entry(std::string_view entry);

}  // namespace tollog::screenkit
