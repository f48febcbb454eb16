/*
 * Draws the framed month box with its texts, then reads the month at the end of the question;
 * painting must come first, as ask_month prints no question itself.
 */
#include "timeacct/month_box.hpp"

#include "screenkit/console_input.hpp"

namespace tollog::timeacct {

using screenkit::print_line_at;

void paint_month_box(screenkit::Console& con, const screenkit::BoxValues& box, std::string_view title,
                     std::string_view rule) {
    const float top = box.top_row;
    const float left = box.left_column;

    screenkit::paint_framed_box(con, box);
    con.set_colours(kMonthBoxTextColours);
    print_line_at(con, top + 2, left + 15, title);
    print_line_at(con, top + 3, left + 15, rule);
    // 24 characters: the entry's "? " stands over the last dot.
    print_line_at(con, top + 5, left + 11, "What month (01..12).....");
}

std::string ask_month(screenkit::Console& con, const screenkit::BoxValues& box) {
    // The question's 24 characters fill left + 11 to left + 34, so this is its last column.
    con.move_cursor(box.top_row + 5, box.left_column + 34);
    return screenkit::console_input(con);
}

}  // namespace tollog::timeacct
