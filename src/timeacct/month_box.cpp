/*
 * Paints the box with its fixed texts and reads the month at the end of the question;
 * paint_month_box has to run before ask_month, which prints no question itself.
 */
#include "timeacct/month_box.hpp"

#include "screenkit/console_input.hpp"

namespace tollog::timeacct {

using screenkit::print_line_at;

void paint_month_box(screenkit::Console& con, std::string_view title, std::string_view rule) {
    const float top = kMonthBox.top_row;
    const float left = kMonthBox.left_column;

    screenkit::paint_framed_box(con, kMonthBox);
    con.set_colours(kMonthBoxTextColours);
    print_line_at(con, top + 2, left + 15, title);
    print_line_at(con, top + 3, left + 15, rule);
    // 24 characters: the entry's "? " stands over the last dot.
    print_line_at(con, top + 5, left + 11, "What month (01..12).....");
}

std::string ask_month(screenkit::Console& con) {
    // Column 16 + 34 = 50 is the question's last dot, since its 24 characters start at column 27.
    con.move_cursor(kMonthBox.top_row + 5, kMonthBox.left_column + 34);
    return screenkit::console_input(con);
}

}  // namespace tollog::timeacct
