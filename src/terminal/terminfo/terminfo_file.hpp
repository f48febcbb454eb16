#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tollog::terminal {

// A compiled terminfo entry as its file holds it: the standard capabilities
// by their place in the standard order, the extended ones by name. An
// absent or cancelled capability is not there (false, nothing).
struct TerminfoFile {
    std::string names;  // the first line of the source: "xterm-256color|xterm with 256 colors"
    std::vector<bool> flags;
    std::vector<std::optional<int>> numbers;
    std::vector<std::optional<std::string>> texts;
    std::map<std::string, bool, std::less<>> extended_flags;
    std::map<std::string, int, std::less<>> extended_numbers;
    std::map<std::string, std::string, std::less<>> extended_texts;
};

// The largest entry file read: compiled entries are far smaller.
inline constexpr std::size_t kMaxTerminfoFileBytes = 65536;

// Reads the bytes of a compiled entry (the legacy format with 16-bit
// numbers or the one with 32-bit numbers, and the extended section where
// there is one). Nothing when anything in them does not hold together: a
// wrong magic number, a count or size that reaches beyond the file, an
// offset outside its string table, a string without its end, an extended
// section cut short or with names that are not there, bytes left over.
std::optional<TerminfoFile> parse_terminfo(std::string_view bytes);

}  // namespace tollog::terminal
