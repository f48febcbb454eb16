#pragma once

#include <string>
#include <string_view>

#include "screenkit/console.hpp"
#include "screenkit/framed_box.hpp"

namespace tollog::timeacct {

// The brown box in which the monthly total report and the monthly log
// extraction ask for their month and show what they do. Every text of
// theirs stands at the box's top row and left column plus an offset, so the
// box and its texts move together.
inline constexpr screenkit::BoxValues kMonthBox{
    2, 6, 16, 21, 70, screenkit::colour::bright_white, screenkit::colour::brown, 2};

// The box's texts, entries and figures: blue on white.
inline constexpr screenkit::Colours kMonthBoxTextColours{screenkit::colour::blue,
                                                         screenkit::colour::bright_white};

// Paints the box and prints its title, the rule under it and the month
// question in blue on white; the colours stay set for what follows.
void paint_month_box(screenkit::Console& console, const screenkit::BoxValues& box, std::string_view title,
                     std::string_view rule);

// The month question's entry, typed at the end of the question; returns the
// month text as typed.
std::string ask_month(screenkit::Console& console, const screenkit::BoxValues& box);

}  // namespace tollog::timeacct
