#include "timeacct/record_rules.hpp"

#include <charconv>
#include <cstdint>

namespace tollog::timeacct {

namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Characters first..first+count-1 of a text counted from 0, fewer (or
// none) where the text ends sooner.
std::string_view characters(std::string_view text, std::size_t first, std::size_t count) noexcept {
    // substr throws when its start lies past the end, so a short text is answered here first.
    if (first >= text.size()) return {};
    return text.substr(first, count);
}

// The value of one part of the field; two digits, the usual form, are read
// directly.
float part_value(std::string_view part) {
    if (part.size() == 2 && is_digit(part[0]) && is_digit(part[1]))
        return static_cast<float>((part[0] - '0') * 10 + (part[1] - '0'));
    return text_value(part);
}

}  // namespace

std::string match_text(std::string_view month_text) {
    if (!month_text.empty() && month_text.front() == '0') return std::string(1, month_text.back());
    return std::string(month_text);
}

// A match text has a character or two: compared in place, not by a call.
bool is_date_line(std::string_view line, std::string_view match) {
    if (line.size() < match.size()) return false;
    for (std::size_t i = 0; i < match.size(); ++i)
        if (line[i] != match[i]) return false;
    return match.empty() || line.size() == match.size() || !is_digit(line[match.size()]);
}

std::string_view day_text(std::string_view line, std::size_t match_length) {
    // The +1 steps over the one character after the match: "1/23/95" with length 1 gives "23".
    return characters(line, match_length + 1, 2);
}

bool is_disconnect_line(std::string_view line) noexcept { return !line.empty() && line.front() == 'D'; }

ElapsedTime elapsed_time_of_field(std::string_view field) {
    // Counted from the end, so a field cut to "01:02" gives 2 for both minutes and seconds.
    const std::string_view last_two = field.size() > 2 ? field.substr(field.size() - 2) : field;
    return ElapsedTime{part_value(characters(field, 0, 2)), part_value(characters(field, 3, 2)),
                       part_value(last_two)};
}

std::string_view elapsed_time_field(std::string_view disconnect_line) noexcept {
    return elapsed_time_field_at(disconnect_line, disconnect_line.find(kElapsedTimeMarker));
}

void add_to_totals(TimeTotals& totals, const ElapsedTime& record) noexcept {
    totals.seconds = totals.seconds + record.seconds;
    float minute_carry = 0;
    // For example, 50 seconds plus 45 make 95, which leaves 35 and carries one minute.
    if (totals.seconds > 59) {
        totals.seconds = totals.seconds - 60;
        minute_carry = 1;
    }
    totals.minutes = totals.minutes + record.minutes + minute_carry;
    float hour_carry = 0;
    if (totals.minutes > 59) {
        totals.minutes = totals.minutes - 60;
        hour_carry = 1;
    }
    totals.hours = totals.hours + record.hours + hour_carry;
}

float text_value(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t number = i;
    std::uint64_t whole = 0;
    for (; i < text.size() && is_digit(text[i]); ++i)
        whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
    std::size_t digits = i - number;
    bool point = false;
    if (i < text.size() && text[i] == '.') {
        point = true;
        const std::size_t fraction = ++i;
        while (i < text.size() && is_digit(text[i])) ++i;
        digits += i - fraction;
    }
    if (digits == 0) return 0;
    float value = 0;
    // Nineteen digits always fit in 64 bits; with more, whole may have wrapped around and is not
    // used.
    if (!point && digits <= 19) {
        value = static_cast<float>(whole);  // exact, then rounded once
    } else {
        // Digits and at most one point, which the fixed format reads whole,
        // rounded once to single precision.
        std::from_chars(text.data() + number, text.data() + i, value, std::chars_format::fixed);
    }
    return (negative ? -value : value) + 0.0f;  // "-0" is plain 0
}

std::string monthly_log_name(std::string_view month_text) {
    std::string name = "TOLLOG";
    name += month_text;
    name += ".LOG";
    return name;
}

}  // namespace tollog::timeacct
