#include "timeacct/monthly_total_report.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screenkit/key_wait.hpp"
#include "screenkit/number_text.hpp"
#include "timeacct/carry_without_branches.hpp"
#include "timeacct/field_scan.hpp"
#include "timeacct/line_parts.hpp"
#include "timeacct/month_box.hpp"
#include "timeacct/record_rules.hpp"
#include "timeacct/record_scan.hpp"

namespace tollog::timeacct {
namespace {

using screenkit::Console;

// A text rewritten at one place of the screen again and again. When the
// text shown there before was longer, the cells it used beyond the end of
// the new text are blanked in the same colours, so that the place holds the
// new text alone.
class TextInPlace {
public:
    TextInPlace(float row, float column) : row_(row), column_(column) {}

    // Prints the text, then blanks up to `blank_to` characters from the
    // place's column.
    void show(Console& con, std::string_view text, std::size_t blank_to) {
        con.move_cursor(row_, column_);
        if (text.size() >= blank_to) {
            con.print_line(text);
        } else {
            con.print_text(text);
            blanks_.assign(blank_to - text.size(), ' ');
            con.print_text(blanks_);
            con.print_line({});
        }
        shown_.assign(text);
        covered_ = std::max(text.size(), blank_to);
        printed_ = true;
    }
    // As the report always did: blanks up to the end of the text shown before.
    void show(Console& con, std::string_view text) { show(con, text, shown_.size()); }

    // The text and the blanks after it, up to `reach`, are on the screen.
    bool shows(std::string_view text, std::size_t reach) const {
        return printed_ && text == shown_ && reach <= covered_;
    }

    bool stays_on_row(std::string_view text) const {
        return screenkit::stays_on_row(screenkit::round_argument(column_), text);
    }
    bool fits_row(std::size_t length) const {
        return length <= static_cast<std::size_t>(terminal::kColumns + 1 - screenkit::round_argument(column_));
    }

    float row() const { return row_; }

private:
    float row_;
    float column_;
    std::string shown_;
    std::size_t covered_ = 0;
    std::string blanks_;
    bool printed_ = false;
};

// The three figures after each record, printed in the order totals, first
// date, last date.
//
// While every text so far has stayed on its own row (it fits the room from
// its column and holds no control character), each print has touched its
// own place only, and after any record a place shows that record's text
// followed by blanks up to the longest text it has had. So the figures can
// be held back while lines come from the read buffer and put on the screen
// before the next read from the file (and so before anything the reading
// can fail on), at the end of the scan, and whenever they are asked for:
// the cells come out as if each record had been shown. A date text shown
// already is not printed again.
//
// From the first text that would leave its row on, every record is shown
// at once, in full and in order, as a wrapping text overwrites its
// neighbours.
class Figures {
public:
    Figures(float top, float left)
        : totals_(top + 11, left + 30), first_(top + 7, left + 34), last_(top + 9, left + 34) {}

    // A record has been counted; the texts are the figures after it. A date
    // text is only looked at when `dates_changed`.
    void counted(Console& con, std::string_view totals, std::string_view first, std::string_view last,
                 bool dates_changed) {
        if (tidy_) {
            // The totals text is number texts and two labels: no control
            // character, so its length alone says whether it fits.
            bool on_rows = totals_.fits_row(totals.size());
            if (dates_changed) on_rows = on_rows && first_.stays_on_row(first) && last_.stays_on_row(last);
            if (on_rows) {
                held_totals_.assign(totals);
                totals_reach_ = std::max(totals_reach_, totals.size());
                if (dates_changed) {
                    held_first_.assign(first);
                    held_last_.assign(last);
                    first_reach_ = std::max(first_reach_, first.size());
                    last_reach_ = std::max(last_reach_, last.size());
                }
                held_ = true;
                return;
            }
            show_held(con);
            tidy_ = false;
        }
        totals_.show(con, totals);
        first_.show(con, first);
        last_.show(con, last);
    }

    // The figures held back go on the screen.
    void show_held(Console& con) {
        if (!held_) return;
        held_ = false;
        totals_.show(con, held_totals_, totals_reach_);
        if (!first_.shows(held_first_, first_reach_)) first_.show(con, held_first_, first_reach_);
        if (!last_.shows(held_last_, last_reach_)) {
            last_.show(con, held_last_, last_reach_);
        } else {
            // Where the print line of the last date leaves the cursor: its
            // row is above the scrolling region's bottom.
            con.move_cursor(last_.row() + 1, 1);
        }
    }

private:
    TextInPlace totals_;
    TextInPlace first_;
    TextInPlace last_;
    bool tidy_ = true;
    bool held_ = false;
    std::string held_totals_;
    std::string held_first_;
    std::string held_last_;
    std::size_t totals_reach_ = 0;  // the longest text each place has had
    std::size_t first_reach_ = 0;
    std::size_t last_reach_ = 0;
};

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
        bool changed = false;
        if (day > last) {
            last = day;
            changed = true;
        }
        if (!first || day < *first) {
            first = day;
            changed = true;
        }
        return changed;
    }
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

// " H Min: M Sec: S", each number as its number text.
void make_totals_text(std::string& text, const TimeTotals& totals) {
    text.clear();
    screenkit::append_number_text(text, totals.hours);
    text.append(" Min:");
    screenkit::append_number_text(text, totals.minutes);
    text.append(" Sec:");
    screenkit::append_number_text(text, totals.seconds);
}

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

    Figures figures(top, left);

    // The texts are kept between records and remade only when their figures
    // change, so a record costs little more than its lines. A record counts
    // once its disconnect line has been read: the day of a record cut off
    // by the end of the call log is never taken.
    TimeTotals totals;
    CallDays days;
    std::string totals_text;
    std::string first_text;
    std::string last_text;

    open_call_log(files);
    {
        const RefillHook hook(files, [&] { figures.show_held(con); });
        DateHead date(match);
        DisconnectParts disconnect;
        scan_call_records(files, match, date, disconnect, [&] {
            add_to_totals_without_branches(totals, field_scan::elapsed_time_of_field(disconnect.field()));
            const bool dates_changed = days.take(date.day());
            if (dates_changed) {
                make_date_text(first_text, match, *days.first);
                make_date_text(last_text, match, days.last);
            }
            make_totals_text(totals_text, totals);
            figures.counted(con, totals_text, first_text, last_text, dates_changed);
        });
        figures.show_held(con);
    }
    files.close(kReadChannel);

    screenkit::key_wait_prompt(con, box.bottom_row);
}

}  // namespace tollog::timeacct
