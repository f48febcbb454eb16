#pragma once

#include <string>
#include <string_view>

#include "screenkit/framed_box.hpp"
#include "screenkit/console.hpp"

namespace tollog::timeacct {

// The brown box in which the monthly total report and the monthly log
// extraction ask for their month and show what they do. Every text of
// theirs stands at the box's top row and left column plus an offset, so the
// box and its texts move together.
inline constexpr screenkit::BoxValues kMonthBox{2, 6, 16, 21, 70, 15, 6, 2};

// Moves the cursor to the place and prints the text with a line end.
void print_line_at(screenkit::Console& console, float row, float column, std::string_view text);

// Paints the box and prints its title, the rule under it and the month
// question in blue on white; the colours stay set for what follows.
void paint_month_box(screenkit::Console& console, const screenkit::BoxValues& box,
                     std::string_view title, std::string_view rule);

// The month entry, typed at the end of the month question.
std::string ask_month(screenkit::Console& console, const screenkit::BoxValues& box);

}  // namespace tollog::timeacct
