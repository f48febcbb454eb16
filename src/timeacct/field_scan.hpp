#pragma once

// The elapsed-time field of a disconnect line found and read eight bytes
// at a time. The rules themselves are elapsed_time_field and
// elapsed_time_of_field (record_rules.hpp); these give the same results,
// which a test holds them to, and are what the operations use, because
// the listing reads millions of fields.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "timeacct/record_rules.hpp"

namespace tollog::timeacct::field_scan {

inline std::uint64_t load8(const char* p) noexcept {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;

// The byte positions of a word that are zero, as their top bits; exact for
// the lowest of them, which is all that is asked of it.
inline std::uint64_t zero_bytes(std::uint64_t word) noexcept {
    return (word - kEachByte) & ~word & (kEachByte << 7);
}

// The first " 00:" of a text, eight places at a time where the text is long
// enough to load them (byte k of the text in byte k of a word), one at a
// time at its end; npos when there is none.
inline std::size_t find_marker(std::string_view text) noexcept {
    const char* p = text.data();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // The usual disconnect line, "D ", a five-character code, then the
        // marker, in two tests: a marker at 7, and no '0' in bytes 1 to 4,
        // which a marker at 0 to 3 needs (one at 4 to 6 needs byte 7 to be
        // other than a blank).
        if (text.size() >= 11) {
            std::uint32_t at_seven;
            std::uint32_t one_to_four;
            std::memcpy(&at_seven, p + 7, sizeof at_seven);
            std::memcpy(&one_to_four, p + 1, sizeof one_to_four);
            constexpr std::uint32_t kMarkerWord = ' ' | '0' << 8 | '0' << 16 | std::uint32_t{':'} << 24;
            constexpr std::uint32_t kEachByte32 = 0x01010101U;
            const std::uint32_t zeros = one_to_four ^ (kEachByte32 * '0');
            if (at_seven == kMarkerWord && ((zeros - kEachByte32) & ~zeros & (kEachByte32 << 7)) == 0)
                return 7;
        }
        for (; i + 11 <= text.size(); i += 8) {
            const std::uint64_t differ =
                (load8(p + i) ^ (kEachByte * ' ')) | (load8(p + i + 1) ^ (kEachByte * '0')) |
                (load8(p + i + 2) ^ (kEachByte * '0')) | (load8(p + i + 3) ^ (kEachByte * ':'));
            if (const std::uint64_t hits = zero_bytes(differ))
                return i + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
        }
    }
    for (; i + 4 <= text.size(); ++i) {
        if (p[i] == ' ' && p[i + 1] == '0' && p[i + 2] == '0' && p[i + 3] == ':') return i;
    }
    return std::string_view::npos;
}

// elapsed_time_field with the marker found by find_marker.
inline std::string_view elapsed_time_field(std::string_view disconnect_line) noexcept {
    const std::size_t marker = find_marker(disconnect_line);
    if (marker != std::string_view::npos) return disconnect_line.substr(marker + 4, 8);
    return disconnect_line.size() <= 3 ? std::string_view{} : disconnect_line.substr(3, 8);
}

// The parts of a field of the usual form, two digits, a separator, two
// digits, a separator, two digits, as hours + 256 minutes + 65536 seconds;
// -1 for any other field, which is read by the rule itself.
inline std::int32_t usual_field(std::string_view field) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        if (field.size() != 8) return -1;
        // Bytes 0, 1, 3, 4, 6 and 7 must be digits; 2 and 5 are not examined.
        constexpr std::uint64_t kDigitPlaces = 0xFFFF00FFFF00FFFFULL;
        const std::uint64_t word = load8(field.data());
        const std::uint64_t high = kEachByte * 0xF0;
        const std::uint64_t threes = kEachByte * 0x30;
        // High half 3, and still 3 with 6 added (so 0 to 9); a carry out of
        // an unexamined byte can only make a digit fail, never a non-digit
        // pass.
        if ((((word & high) ^ threes) | (((word + kEachByte * 6) & high) ^ threes)) & kDigitPlaces) return -1;
        // Each byte's low half, times ten, plus the next byte's: the three
        // two-digit numbers in bytes 0, 3 and 6 with one multiplication. No
        // byte overflows into the next (at most 15 * 10 + 15).
        const std::uint64_t halves = word & (kEachByte * 0x0F);
        const std::uint64_t pairs = halves * 10 + (halves >> 8);
        return static_cast<std::int32_t>((pairs & 0xFF) | ((pairs >> 16) & 0xFF00) |
                                         ((pairs >> 32) & 0xFF0000));
    } else {
        return -1;
    }
}

inline ElapsedTime elapsed_time_of_parts(std::int32_t parts) noexcept {
    return {static_cast<float>(parts & 0xFF), static_cast<float>((parts >> 8) & 0xFF),
            static_cast<float>(parts >> 16)};
}

// elapsed_time_of_field with the usual field read straight from its bytes.
inline ElapsedTime elapsed_time_of_field(std::string_view field) {
    const std::int32_t parts = usual_field(field);
    if (parts < 0) return timeacct::elapsed_time_of_field(field);
    return elapsed_time_of_parts(parts);
}

}  // namespace tollog::timeacct::field_scan
