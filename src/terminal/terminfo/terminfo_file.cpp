/*
 * Parses a compiled terminfo file held in memory into flags, numbers and strings, or returns
 * nothing if a check fails. A Reader moves through the bytes once, so the sections must be read in
 * file order: header, names, flags, numbers, string offsets, string table and then the optional
 * extended section. Standard values keep their position, by which TerminfoEntry finds them, while
 * extended ones are stored under their names.
 */
#include "terminal/terminfo/terminfo_file.hpp"

#include <algorithm>

namespace tollog::terminal {
namespace {

// The magic number decides the width of the number values: two bytes for the legacy one, four for
// the wide one. Counts and offsets take two bytes in both.
constexpr int kLegacyMagic = 0432;
constexpr int kWideNumbersMagic = 01036;
// Both marks end up as a missing value; any other negative offset makes the entry damaged.
constexpr int kAbsent = -1;
constexpr int kCancelled = -2;

// Reads the file front to back; every read past its end fails, and a
// failed read fails the whole entry.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool take(std::size_t count, std::string_view& out) {
        // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + count might
        // overflow.
        if (count > bytes_.size() - at_) return false;
        out = bytes_.substr(at_, count);
        at_ += count;
        return true;
    }
    bool short_number(int& out) {
        std::string_view two;
        if (!take(2, two)) return false;
        // The low byte comes first, and the cast restores the sign: 00 01 gives 256, FF FF gives
        // -1.
        out = static_cast<std::int16_t>(static_cast<unsigned char>(two[0]) |
                                        (static_cast<unsigned char>(two[1]) << 8));
        return true;
    }
    bool wide_number(int& out) {
        std::string_view four;
        if (!take(4, four)) return false;
        std::uint32_t value = 0;
        // Starts at the last byte because it is the highest; the unsigned value keeps the shifts
        // well defined.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(four[static_cast<std::size_t>(i)]);
        out = static_cast<std::int32_t>(value);
        return true;
    }
    // A count or a size: never negative.
    bool count(int& out) { return short_number(out) && out >= 0; }
    // Numbers and offsets start on an even byte.
    bool align() {
        // The position counts from the start of the file, and the value of the padding byte is not
        // checked.
        std::string_view pad;
        return at_ % 2 == 0 || take(1, pad);
    }
    bool at_end() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The string at an offset of a string table: it must lie in the table and
// end in it.
bool string_at(std::string_view table, int offset, std::string& out) {
    // A negative offset must be refused before the cast, which would turn it into a huge one.
    if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) return false;
    const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
    if (end == std::string_view::npos) return false;
    out.assign(table.substr(static_cast<std::size_t>(offset), end - static_cast<std::size_t>(offset)));
    return true;
}

bool read_flags(Reader& reader, int count, std::vector<bool>& flags) {
    std::string_view bytes;
    if (!reader.take(static_cast<std::size_t>(count), bytes)) return false;
    // A byte other than 1 reads as false, so a cancelled flag is the same as an absent one.
    for (const char byte : bytes) flags.push_back(byte == 1);
    return true;
}

bool read_numbers(Reader& reader, int count, bool wide, std::vector<std::optional<int>>& numbers) {
    for (int i = 0; i < count; ++i) {
        int value = 0;
        if (!(wide ? reader.wide_number(value) : reader.short_number(value))) return false;
        // A negative number becomes an empty slot rather than being skipped, so later numbers keep
        // their places.
        numbers.push_back(value >= 0 ? std::optional<int>(value) : std::nullopt);
    }
    return true;
}

bool read_offsets(Reader& reader, int count, std::vector<int>& offsets) {
    for (int i = 0; i < count; ++i) {
        int offset = 0;
        // Checks just the sign; whether an offset lies inside its table is left to string_at, once
        // the table has been read.
        if (!reader.short_number(offset) || (offset < 0 && offset != kAbsent && offset != kCancelled))
            return false;
        offsets.push_back(offset);
    }
    return true;
}

// The extended section: its header, flags, numbers, the offsets of its
// string values and then of its names, and one table with the values first
// and the names after them.
bool read_extended(Reader& reader, bool wide, TerminfoFile& file) {
    int flag_count = 0, number_count = 0, text_count = 0, item_count = 0, table_size = 0;
    if (!reader.count(flag_count) || !reader.count(number_count) || !reader.count(text_count) ||
        !reader.count(item_count) || !reader.count(table_size))
        return false;
    std::vector<bool> flags;
    std::vector<std::optional<int>> numbers;
    std::vector<int> value_offsets, name_offsets;
    std::string_view table;
    // Each count is at most 32767, so the sum fits an int.
    const int name_count = flag_count + number_count + text_count;
    // The calls run from left to right and stop at the first failure, which keeps them in file
    // order. Bytes left over after the table also fail the entry.
    if (!read_flags(reader, flag_count, flags) || !reader.align() ||
        !read_numbers(reader, number_count, wide, numbers) ||
        !read_offsets(reader, text_count, value_offsets) || !read_offsets(reader, name_count, name_offsets) ||
        !reader.take(static_cast<std::size_t>(table_size), table) || !reader.at_end())
        return false;

    // The names begin where the last value ends.
    std::vector<std::optional<std::string>> values;
    // Stays 0 when there are no present values, and the whole table then holds names.
    std::size_t names_at = 0;
    int present = 0;
    for (const int offset : value_offsets) {
        if (offset < 0) {
            values.emplace_back();
            continue;
        }
        std::string value;
        if (!string_at(table, offset, value)) return false;
        // The maximum allows values in any order. A three-byte value at offset 0 puts the names at
        // 0 + 3 + 1 = 4, past its NUL.
        names_at = std::max(names_at, static_cast<std::size_t>(offset) + value.size() + 1);
        values.emplace_back(std::move(value));
        ++present;
    }
    // Absent values have a name but no string in the table: one flag, one number and two strings,
    // one of them absent, give 4 names + 1 value = 5 items.
    if (present + name_count != item_count) return false;
    // Name offsets count from here, not from the start of the table.
    const std::string_view name_table = table.substr(names_at);
    std::vector<std::string> names;
    for (const int offset : name_offsets) {
        std::string name;
        if (!string_at(name_table, offset, name) || name.empty()) return false;
        names.push_back(std::move(name));
    }
    // One index runs through the names of flags, numbers and strings in that order. It must
    // advance for absent values too, or later values would get the wrong names.
    std::size_t n = 0;
    for (const bool flag : flags) file.extended_flags[names[n++]] = flag;
    for (const auto& number : numbers) {
        const std::string& name = names[n++];
        if (number) file.extended_numbers[name] = *number;
    }
    for (auto& value : values) {
        const std::string& name = names[n++];
        if (value) file.extended_texts[name] = std::move(*value);
    }
    return true;
}

}  // namespace

std::optional<TerminfoFile> parse_terminfo(std::string_view bytes) {
    if (bytes.size() > kMaxTerminfoFileBytes) return std::nullopt;
    Reader reader(bytes);
    int magic = 0, names_size = 0, flag_count = 0, number_count = 0, text_count = 0, table_size = 0;
    if (!reader.short_number(magic) || (magic != kLegacyMagic && magic != kWideNumbersMagic))
        return std::nullopt;
    const bool wide = magic == kWideNumbersMagic;
    if (!reader.count(names_size) || !reader.count(flag_count) || !reader.count(number_count) ||
        !reader.count(text_count) || !reader.count(table_size))
        return std::nullopt;

    TerminfoFile file;
    std::string_view names;
    // The size test comes first because back() needs a non-empty view. The one NUL allowed is the
    // last byte.
    if (names_size == 0 || !reader.take(static_cast<std::size_t>(names_size), names) ||
        names.back() != '\0' || names.find('\0') != names.size() - 1)
        return std::nullopt;
    file.names.assign(names.substr(0, names.size() - 1));

    std::vector<int> offsets;
    std::string_view table;
    if (!read_flags(reader, flag_count, file.flags) || !reader.align() ||
        !read_numbers(reader, number_count, wide, file.numbers) ||
        !read_offsets(reader, text_count, offsets) ||
        !reader.take(static_cast<std::size_t>(table_size), table))
        return std::nullopt;
    // Each offset yields one slot, empty when negative, so that an index here equals the
    // capability's place in the standard list.
    for (const int offset : offsets) {
        std::string value;
        if (offset < 0) {
            file.texts.emplace_back();
        } else if (string_at(table, offset, value)) {
            file.texts.emplace_back(std::move(value));
        } else {
            return std::nullopt;
        }
    }

    // The extended section is optional. A file may end right after the string table or after one
    // padding byte, hence the second test below.
    if (reader.at_end()) return file;
    if (!reader.align()) return std::nullopt;
    if (reader.at_end()) return file;
    if (!read_extended(reader, wide, file)) return std::nullopt;
    return file;
}

}  // namespace tollog::terminal
