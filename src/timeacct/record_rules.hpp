#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tollog::timeacct {

// The name of the call log that another program writes.
inline constexpr std::string_view kCallLogName = "TOLLOG.TIM";

// The month text reduced to its last character when it begins with "0".
std::string match_text(std::string_view month_text);

// A line that begins with the match text (and, for a match text of one or
// more characters, whose next character is not a digit, so that month 1
// does not take months 10 to 12).
bool is_date_line(std::string_view line, std::string_view match);

// Characters L+2 and L+3 of a date line, fewer when the line ends earlier.
std::string_view day_text(std::string_view line, std::size_t match_length);

// A line whose first character is an upper-case "D".
inline constexpr std::string_view kDisconnectPrefix = "D";
bool is_disconnect_line(std::string_view line) noexcept;

struct ElapsedTime {
    float hours = 0;
    float minutes = 0;
    float seconds = 0;
};

namespace field_scan {

inline std::uint64_t load8(const char* p) noexcept {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;

// The byte positions of a word that are zero, as their top bits; exact for
// the lowest of them, which is all that is asked of it.
inline std::uint64_t zero_bytes(std::uint64_t word) noexcept { return (word - kEachByte) & ~word & (kEachByte << 7); }

// The first " 00:" of a line, eight places at a time where the line is long
// enough to load them (byte k of the text in byte k of a word), one at a
// time at its end.
inline std::size_t find_marker(std::string_view line) noexcept {
    const char* p = line.data();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 11 <= line.size(); i += 8) {
            const std::uint64_t differ = (load8(p + i) ^ (kEachByte * ' ')) | (load8(p + i + 1) ^ (kEachByte * '0')) |
                                         (load8(p + i + 2) ^ (kEachByte * '0')) | (load8(p + i + 3) ^ (kEachByte * ':'));
            if (const std::uint64_t hits = zero_bytes(differ))
                return i + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
        }
    }
    for (; i + 4 <= line.size(); ++i) {
        if (p[i] == ' ' && p[i + 1] == '0' && p[i + 2] == '0' && p[i + 3] == ':') return i;
    }
    return std::string_view::npos;
}

// The parts of a field of the usual form, two digits, a separator, two
// digits, a separator, two digits, as hours + 256 minutes + 65536 seconds;
// -1 for any other field, which is read by the general rule.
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
        const auto two = [&](int at) {
            return static_cast<std::int32_t>((word >> (8 * at)) & 0x0F) * 10 +
                   static_cast<std::int32_t>((word >> (8 * (at + 1))) & 0x0F);
        };
        return two(0) | two(3) << 8 | two(6) << 16;
    } else {
        return -1;
    }
}

}  // namespace field_scan

// The eight characters after the first " 00:" of a disconnect line (else
// characters 4 to 11), and the hours, minutes and seconds they give.
inline std::string_view elapsed_time_field(std::string_view disconnect_line) noexcept {
    const std::size_t marker = field_scan::find_marker(disconnect_line);
    if (marker != std::string_view::npos) return disconnect_line.substr(marker + 4, 8);
    return disconnect_line.size() <= 3 ? std::string_view{} : disconnect_line.substr(3, 8);
}
ElapsedTime elapsed_time_of_field(std::string_view field);

// The field of a disconnect line read as hh:mm:ss. Inline, with the usual
// field read directly: the listing reads millions of them.
inline ElapsedTime elapsed_time(std::string_view disconnect_line) {
    const std::string_view field = elapsed_time_field(disconnect_line);
    const std::int32_t parts = field_scan::usual_field(field);
    if (parts < 0) return elapsed_time_of_field(field);
    return {static_cast<float>(parts & 0xFF), static_cast<float>((parts >> 8) & 0xFF),
            static_cast<float>(parts >> 16)};
}

// The value of a text: leading blanks, tabs and line feeds skipped, then an
// optional sign, digits, an optional point and fraction; 0 without a number.
float text_value(std::string_view text);

// Hours, minutes and seconds added record by record.
struct TimeTotals {
    float hours = 0;
    float minutes = 0;
    float seconds = 0;
};

namespace carry_detail {

struct Carry {
    float carry;
    float sixty;
};

// 1 and 60 when the sum is above 59, else 0 and 0: picked with a bit mask
// rather than a branch, because whether a record carries is as good as
// random and a mispredicted branch costs more than the whole sum.
inline Carry above_59(float sum) noexcept {
    const std::uint32_t all = 0u - static_cast<std::uint32_t>(sum > 59);
    return {std::bit_cast<float>(std::bit_cast<std::uint32_t>(1.0f) & all),
            std::bit_cast<float>(std::bit_cast<std::uint32_t>(60.0f) & all)};
}

}  // namespace carry_detail

// The carry rule: 60 is taken away at most once from the seconds and once
// from the minutes per record. Inline: the listing runs it for millions of
// lines. The sums are exactly those of a plain test.
inline void add_to_totals(TimeTotals& totals, const ElapsedTime& record) noexcept {
    totals.seconds = totals.seconds + record.seconds;
    const carry_detail::Carry minute = carry_detail::above_59(totals.seconds);
    totals.seconds = totals.seconds - minute.sixty;
    totals.minutes = totals.minutes + record.minutes + minute.carry;
    const carry_detail::Carry hour = carry_detail::above_59(totals.minutes);
    totals.minutes = totals.minutes - hour.sixty;
    totals.hours = totals.hours + record.hours + hour.carry;
}

// "TOLLOG" + month text + ".LOG".
std::string monthly_log_name(std::string_view month_text);

}  // namespace tollog::timeacct
