#pragma once

#include <cstddef>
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

// What the elapsed-time field follows, and its length.
inline constexpr std::string_view kElapsedTimeMarker = " 00:";
inline constexpr std::size_t kFieldLength = 8;

struct ElapsedTime {
    float hours = 0;
    float minutes = 0;
    float seconds = 0;
};

// The kFieldLength characters after the first kElapsedTimeMarker of a
// disconnect line (else characters 4 to 11), fewer where the line ends
// sooner.
//
// These are the rules themselves. Where the operations read millions of
// lines they use quick forms of some of them, each tested against its rule
// here: the marker search, the field of the usual form and the carry rule
// (quick_rules.hpp), and the node search (node_index.hpp). Every other rule
// runs as written here.
std::string_view elapsed_time_field(std::string_view disconnect_line) noexcept;
// The same, with the first marker already found at `marker` (npos when there
// is none).
inline std::string_view elapsed_time_field_at(std::string_view disconnect_line, std::size_t marker) noexcept {
    if (marker != std::string_view::npos)
        return disconnect_line.substr(marker + kElapsedTimeMarker.size(), kFieldLength);
    return disconnect_line.size() <= 3 ? std::string_view{} : disconnect_line.substr(3, kFieldLength);
}
// The field read as hh:mm:ss: the values of its characters 1-2, 4-5 and
// its last two.
ElapsedTime elapsed_time_of_field(std::string_view field);
// Both in one: the elapsed time of a disconnect line.
inline ElapsedTime elapsed_time(std::string_view disconnect_line) {
    return elapsed_time_of_field(elapsed_time_field(disconnect_line));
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

// The carry rule: 60 is taken away at most once from the seconds and once
// from the minutes per record.
void add_to_totals(TimeTotals& totals, const ElapsedTime& record) noexcept;

// "TOLLOG" + month text + ".LOG".
std::string monthly_log_name(std::string_view month_text);

}  // namespace tollog::timeacct
