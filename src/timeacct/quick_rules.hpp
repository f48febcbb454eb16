#pragma once

// Quick forms of three record rules, for the operations that read millions
// of disconnect lines: the marker search, the field of the usual form and
// the carry rule. The rules themselves are in record_rules.hpp, and every
// constant here is derived from theirs; a test holds each quick form to its
// rule (quick_rules_test.cpp). Each saves a few nanoseconds a line, measured
// on the per-node listing (bench/RESULTS.md).

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "timeacct/record_rules.hpp"

namespace tollog::timeacct::quick {

// A word of 32 or 64 bits read little-endian on any processor: byte k of the
// text in byte k of the word.
template <class Word>
inline Word load(const char* p) noexcept {
    Word word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big && sizeof word == 8) word = __builtin_bswap64(word);
    if constexpr (std::endian::native == std::endian::big && sizeof word == 4) word = __builtin_bswap32(word);
    return word;
}

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
inline constexpr std::size_t kMarker = kElapsedTimeMarker.size();
static_assert(kMarker == 4, "the checks below are for a marker of four bytes");

// A marker at 7 is the first one unless one starts at 0 to 6: one at 4 to 6
// would need its first byte where the marker at 7 has another byte (the
// asserts), and one at 0 to 3 its second byte in bytes 1 to 4.
static_assert(kElapsedTimeMarker[0] != kElapsedTimeMarker[1] &&
              kElapsedTimeMarker[0] != kElapsedTimeMarker[2] &&
              kElapsedTimeMarker[0] != kElapsedTimeMarker[3]);
inline constexpr std::size_t kUsualMarkerAt = 7;  // "D ", a five-character code, then the marker

// The positions of a word whose bytes are zero, as their top bits; exact for
// the lowest of them, which is all that is asked of it.
inline std::uint64_t zero_bytes(std::uint64_t word) noexcept {
    return (word - kEachByte) & ~word & (kEachByte << 7);
}

// The first kElapsedTimeMarker of a text: the usual place compared in place,
// any other by the plain search; npos when there is none.
inline std::size_t find_marker(std::string_view text) noexcept {
    const char* p = text.data();
    if (text.size() >= kUsualMarkerAt + kMarker) {
        // No zero byte in the low half: no marker's second byte in bytes 1 to 4.
        const std::uint64_t second_bytes =
            load<std::uint64_t>(p + 1) ^ (kEachByte * static_cast<unsigned char>(kElapsedTimeMarker[1]));
        if (std::memcmp(p + kUsualMarkerAt, kElapsedTimeMarker.data(), kMarker) == 0 &&
            (zero_bytes(second_bytes) & 0x80808080U) == 0)
            return kUsualMarkerAt;
    }
    return text.find(kElapsedTimeMarker);
}

// elapsed_time_field with the marker found by find_marker.
inline std::string_view elapsed_time_field(std::string_view disconnect_line) noexcept {
    return elapsed_time_field_at(disconnect_line, find_marker(disconnect_line));
}

// The parts of a field of the usual form, two digits, a separator, two
// digits, a separator, two digits, as hours + 256 minutes + 65536 seconds;
// -1 for any other field, which is read by the rule itself.
inline std::int32_t usual_field(std::string_view field) noexcept {
    static_assert(kFieldLength == 8, "the field is read as one 64-bit word");
    if (field.size() != kFieldLength) return -1;
    // Bytes 0, 1, 3, 4, 6 and 7 must be digits; 2 and 5 are not examined.
    constexpr std::uint64_t kDigitPlaces = 0xFFFF00FFFF00FFFFULL;
    const std::uint64_t word = load<std::uint64_t>(field.data());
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
    return static_cast<std::int32_t>((pairs & 0xFF) | ((pairs >> 16) & 0xFF00) | ((pairs >> 32) & 0xFF0000));
}

// elapsed_time_of_field with the usual field read straight from its bytes.
inline ElapsedTime elapsed_time_of_field(std::string_view field) {
    const std::int32_t parts = usual_field(field);
    if (parts < 0) return timeacct::elapsed_time_of_field(field);
    return {static_cast<float>(parts & 0xFF), static_cast<float>((parts >> 8) & 0xFF),
            static_cast<float>(parts >> 16)};
}

// The carry rule with the carries picked by bit masks instead of branches:
// whether a record carries is as good as random, and a mispredicted branch
// costs more than the whole sum.
inline void add_to_totals(TimeTotals& totals, const ElapsedTime& record) noexcept {
    // `value` when the sum is above 59, else 0.
    const auto above_59 = [](float sum, float value) noexcept {
        const std::uint32_t all = 0u - static_cast<std::uint32_t>(sum > 59);
        return std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) & all);
    };
    totals.seconds = totals.seconds + record.seconds;
    const float minute_carry = above_59(totals.seconds, 1);
    totals.seconds = totals.seconds - above_59(totals.seconds, 60);
    totals.minutes = totals.minutes + record.minutes + minute_carry;
    const float hour_carry = above_59(totals.minutes, 1);
    totals.minutes = totals.minutes - above_59(totals.minutes, 60);
    totals.hours = totals.hours + record.hours + hour_carry;
}

}  // namespace tollog::timeacct::quick
