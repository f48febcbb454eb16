#include "timeacct/monthly_total_report.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "screenkit/errwwait.hpp"
#include "screenkit/number_text.hpp"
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

    void show(Console& con, std::string_view text) {
        con.move_cursor(row_, column_);
        if (text.size() >= shown_.size()) {
            con.print_line(text);
        } else {
            con.print_text(text);
            blanks_.assign(shown_.size() - text.size(), ' ');
            con.print_text(blanks_);
            con.print_line({});
        }
        shown_.assign(text);
        printed_ = true;
    }

    // The text is what this place shows already.
    bool shows(std::string_view text) const { return printed_ && text == shown_; }

    bool stays_on_row(std::string_view text) const {
        return screenkit::stays_on_row(screenkit::round_argument(column_), text);
    }

    float row() const { return row_; }

private:
    float row_;
    float column_;
    std::string shown_;
    std::string blanks_;
    bool printed_ = false;
};

// The three figures, reprinted after each record in the order totals, first
// date, last date. As long as every text ever printed here has stayed on its
// own row, no print has touched another place's cells, so a date text that
// has not changed is on the screen already and its reprint would change
// nothing but the cursor; it is left out and the cursor put where the full
// refresh leaves it. Once a text wraps or holds a control character, every
// refresh is the full one, in order.
class Figures {
public:
    Figures(float top, float left) : totals_(top + 11, left + 30), first_(top + 7, left + 34), last_(top + 9, left + 34) {}

    void refresh(Console& con, std::string_view totals, std::string_view first, std::string_view last) {
        // A text shown already was on its row when it was printed.
        const bool first_shown = first_.shows(first);
        const bool last_shown = last_.shows(last);
        tidy_ = tidy_ && totals_.stays_on_row(totals) && (first_shown || first_.stays_on_row(first)) &&
                (last_shown || last_.stays_on_row(last));
        totals_.show(con, totals);
        if (!tidy_ || !first_shown) first_.show(con, first);
        if (!tidy_ || !last_shown) {
            last_.show(con, last);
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
    // change, so a record costs little more than its lines.
    TimeTotals totals;
    CallDays days;
    std::string totals_text;
    std::string first_text;
    std::string last_text;

    open_call_log(files);
    scan_call_records(
        files, match,
        [&](std::string_view date_line) {
            if (days.take(day_text(date_line, match.size()))) {
                make_date_text(first_text, match, *days.first);
                make_date_text(last_text, match, days.last);
            }
        },
        [&](std::string_view disconnect_line) {
            add_to_totals(totals, elapsed_time(disconnect_line));
            make_totals_text(totals_text, totals);
            figures.refresh(con, totals_text, first_text, last_text);
        });
    files.close(kReadChannel);

    screenkit::key_wait_prompt(con, box.bottom_row);
}

}  // namespace tollog::timeacct
