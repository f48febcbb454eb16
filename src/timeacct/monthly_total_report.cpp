#include "timeacct/monthly_total_report.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screenkit/key_wait.hpp"
#include "screenkit/number_text.hpp"
#include "screenkit/text_field.hpp"
#include "timeacct/line_parts.hpp"
#include "timeacct/month_box.hpp"
#include "timeacct/quick_rules.hpp"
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

// The start of a line that begins like a date line of the month: enough of
// it to tell whether it is one, and its day text.
class DateHead : public LineHead {
public:
    explicit DateHead(std::string_view match) : LineHead(match.size() + 3), match_(match) {}

    bool is_date_line() const { return timeacct::is_date_line(text(), match_); }
    std::string_view day() const { return day_text(text(), match_.size()); }

private:
    std::string_view match_;
};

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

// The figures on the report's screen, set as one step per record. The
// field group shows what it holds back before each read from the file (and
// so before a read that fails) and at the end of the scan, and the screen
// is the one that showing the figures after every record gives. The date
// texts are remade only when a date changes, so a record costs little more
// than its lines.
class ReportFigures final : public MonthlyTotalSink {
public:
    ReportFigures(Console& con, std::string_view match)
        : con_(con),
          match_(match),
          figures_({{kMonthBox.top_row + 11, kMonthBox.left_column + 30},
                    {kMonthBox.top_row + 7, kMonthBox.left_column + 34},
                    {kMonthBox.top_row + 9, kMonthBox.left_column + 34}}) {}

    void counted(const MonthlyTotal& total, bool days_changed) override {
        figures_.set(kTotals, {total.totals.hours, total.totals.minutes, total.totals.seconds}, kTotalsText);
        if (days_changed) {
            make_date_text(date_text_, match_, *total.days.first);
            figures_.set(kFirstDate, date_text_);
            make_date_text(date_text_, match_, total.days.last);
            figures_.set(kLastDate, date_text_);
        }
        figures_.step(con_);
    }
    void before_read() override { show_held(); }
    void show_held() { figures_.show_held(con_); }

private:
    Console& con_;
    std::string_view match_;
    screenkit::FieldGroup figures_;
    std::string date_text_;
};

}  // namespace

void make_date_text(std::string& text, std::string_view match, std::string_view day) {
    text.assign(match);
    text.push_back('-');
    text.append(day);
}

MonthlyTotal count_monthly_total(FileTable& files, std::string_view match, MonthlyTotalSink& sink) {
    // A record counts once its disconnect line has been read: the day of a
    // record cut off by the end of the call log is never taken.
    MonthlyTotal total;
    open_call_log(files);
    {
        const RefillHook hook(files, [&] { sink.before_read(); });
        DateHead date(match);
        DisconnectParts disconnect;
        scan_call_records(files, match, date, disconnect, [&] {
            quick::add_to_totals(total.totals, quick::elapsed_time_of_field(disconnect.field()));
            const bool days_changed = total.days.take(date.day());
            sink.counted(total, days_changed);
        });
    }
    files.close(kReadChannel);
    return total;
}

void monthly_total_report(Console& con, FileTable& files) {
    const float top = kMonthBox.top_row;
    const float left = kMonthBox.left_column;

    paint_month_box(con, "Wirestride Time Recorder", "------------------------");
    print_line_at(con, top + 7, left + 11, "The first date was......");
    print_line_at(con, top + 9, left + 11, "The last date was.......");
    print_line_at(con, top + 11, left + 11, "Total time...Hours:");

    const std::string month = ask_month(con);
    const std::string match = match_text(month);

    ReportFigures figures(con, match);
    count_monthly_total(files, match, figures);
    figures.show_held();

    screenkit::key_wait_prompt(con, kMonthBox.bottom_row);
}

}  // namespace tollog::timeacct
