#include "timeacct/monthly_total_report.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screenkit/key_wait.hpp"
#include "screenkit/number_text.hpp"
#include "screenkit/text_field.hpp"
#include "timeacct/carry_without_branches.hpp"
#include "timeacct/field_scan.hpp"
#include "timeacct/line_parts.hpp"
#include "timeacct/month_box.hpp"
#include "timeacct/record_rules.hpp"
#include "timeacct/record_scan.hpp"

namespace tollog::timeacct {
namespace {

using screenkit::Console;
using screenkit::print_line_at;

// The three figures, in the order in which each record shows them.
enum Figure : std::size_t { kTotals, kFirstDate, kLastDate };

// Takes the reader's hook off when the scan is left, however it is left.
class RefillHook {
public:
    RefillHook(FileTable& files, std::function<void()> hook) : files_(files) {
        files_.before_refill(kReadChannel, std::move(hook));
    }
    ~RefillHook() { files_.before_refill(kReadChannel, {}); }
    RefillHook(const RefillHook&) = delete;
    RefillHook& operator=(const RefillHook&) = delete;

private:
    FileTable& files_;
};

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

// The start of a line that begins like a date line of the month: enough of
// it to tell whether it is one, and its day text.
class DateHead {
public:
    explicit DateHead(std::string_view match) : match_(match), head_(match.size() + 3) {}

    void whole(std::string_view line) { head_.whole(line); }
    bool piece(std::string_view text) { return head_.piece(text); }
    void end() {}
    void clear() { head_.clear(); }

    bool is_date_line() const { return timeacct::is_date_line(head_.text(), match_); }
    std::string_view day() const { return day_text(head_.text(), match_.size()); }

private:
    std::string_view match_;
    LineHead head_;
};

// match text + "-" + day text.
void make_date_text(std::string& text, std::string_view match, std::string_view day) {
    text.assign(match);
    text.push_back('-');
    text.append(day);
}

// " H Min: M Sec: S", each number as its number text; made only when the
// figures are shown, while its length is told after every record.
void make_totals_text(std::string& text, const screenkit::FieldGroup::Numbers& totals) {
    text.clear();
    screenkit::append_number_text(text, totals[0]);
    text.append(" Min:");
    screenkit::append_number_text(text, totals[1]);
    text.append(" Sec:");
    screenkit::append_number_text(text, totals[2]);
}
std::size_t totals_text_length(const screenkit::FieldGroup::Numbers& totals) {
    return screenkit::number_text_length(totals[0]) + screenkit::number_text_length(totals[1]) +
           screenkit::number_text_length(totals[2]) + 10;
}
constexpr screenkit::FieldGroup::TextOfNumbers kTotalsText{make_totals_text, totals_text_length};

}  // namespace

void monthly_total_report(Console& con, FileTable& files) {
    const screenkit::BoxValues box = kMonthBox;
    const float top = box.top_row;
    const float left = box.left_column;

    paint_month_box(con, box, "Wirestride Time Recorder", "------------------------");
    print_line_at(con, top + 7, left + 11, "The first date was......");
    print_line_at(con, top + 9, left + 11, "The last date was.......");
    print_line_at(con, top + 11, left + 11, "Total time...Hours:");

    const std::string month = ask_month(con, box);
    const std::string match = match_text(month);

    // Each record's figures are set as one step; the field group shows
    // what it holds back before each read from the file (and so before a
    // read that fails) and at the end of the scan, and the screen is the one
    // that showing the figures after every record gives.
    screenkit::FieldGroup figures({{top + 11, left + 30}, {top + 7, left + 34}, {top + 9, left + 34}});

    // The date texts are remade only when a date changes, so a record costs
    // little more than its lines. A record counts once its disconnect line
    // has been read: the day of a record cut off by the end of the call log
    // is never taken.
    TimeTotals totals;
    CallDays days;
    std::string date_text;

    open_call_log(files);
    {
        const RefillHook hook(files, [&] { figures.show_held(con); });
        DateHead date(match);
        DisconnectParts disconnect;
        scan_call_records(files, match, date, disconnect, [&] {
            add_to_totals_without_branches(totals, field_scan::elapsed_time_of_field(disconnect.field()));
            figures.set(kTotals, {totals.hours, totals.minutes, totals.seconds}, kTotalsText);
            if (days.take(date.day())) {
                make_date_text(date_text, match, *days.first);
                figures.set(kFirstDate, date_text);
                make_date_text(date_text, match, days.last);
                figures.set(kLastDate, date_text);
            }
            figures.step(con);
        });
        figures.show_held(con);
    }
    files.close(kReadChannel);

    screenkit::key_wait_prompt(con, box.bottom_row);
}

}  // namespace tollog::timeacct
