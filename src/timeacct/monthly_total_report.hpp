#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screenkit/console.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {

// The smallest and the greatest day text of the month's records, compared
// by character codes. The first date is unset until the first record: a
// month whose calls were all on day 31 starts on 31.
struct CallDays {
    std::optional<std::string> first;
    std::string last;

    // True when either date changed.
    bool take(std::string_view day) {
        const std::uint32_t key = order_key(day);
        bool changed = false;
        if (key > last_key_) {
            last = day;
            last_key_ = key;
            changed = true;
        }
        if (!first || key < first_key_) {
            first = day;
            first_key_ = key;
            changed = true;
        }
        return changed;
    }

private:
    // A day text (at most two characters) as a number in the order of the
    // texts: each character one more than its code, a missing one 0, so
    // that a text comes after the texts it begins with. Every record
    // compares its day with both dates.
    static std::uint32_t order_key(std::string_view day) {
        std::uint32_t key = 0;
        for (std::size_t i = 0; i < 2; ++i)
            key = key * 257 + (i < day.size() ? static_cast<unsigned char>(day[i]) + 1u : 0u);
        return key;
    }

    std::uint32_t first_key_ = 0;
    std::uint32_t last_key_ = 0;  // of the empty text
};

// The month's result: its time totals and the days of its first and its
// last call, as far as the call log has been read.
struct MonthlyTotal {
    TimeTotals totals;
    CallDays days;
};

// Who follows the count while the call log is read: the report's screen,
// which shows the figures grow, or a command, which waits for the end.
class MonthlyTotalSink {
public:
    // After each record counted; `days_changed` when either date moved.
    virtual void counted(const MonthlyTotal& so_far, bool days_changed) = 0;
    // Before each read from the call log, and so before a read that fails.
    virtual void before_read() = 0;

protected:
    ~MonthlyTotalSink() = default;
};

// Opens the call log, reads it once and adds up the month's records for
// the match text; closes it. A missing call log, a record cut off by the
// end of the call log, a read error: Failure, after the sink has seen the
// records before it.
MonthlyTotal count_monthly_total(FileTable& files, std::string_view match, MonthlyTotalSink& sink);

// The date text the report shows for a day: match text + "-" + day text.
void make_date_text(std::string& text, std::string_view match, std::string_view day);

// Menu item 1: asks for a month, reads the call log once and shows the
// month's total connect time with the first and the last day on which a
// call of the month was made. The three figures are rewritten after every
// record counted, so they grow while the call log is read. Ends with the
// key-wait prompt on the box's bottom row.
void monthly_total_report(screenkit::Console& console, FileTable& files);

}  // namespace tollog::timeacct
