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
inline constexpr screenkit::BoxValues kMonthBox{.frame_style = 2,  // double across, single down
                                                .top_row = 6,
                                                .left_column = 16,
                                                .bottom_row = 21,
                                                .right_limit = 70,
                                                .foreground = screenkit::colour::bright_white,
                                                .background = screenkit::colour::brown,
                                                .shadow_mode = 2};  // on the right

// The box's texts, entries and figures: blue on white.
inline constexpr screenkit::Colours kMonthBoxTextColours{screenkit::colour::blue,
                                                         screenkit::colour::bright_white};

// Paints the box and prints its title, the rule under it and the month
// question in blue on white; the colours stay set for what follows.
void paint_month_box(screenkit::Console& console, std::string_view title, std::string_view rule);

// The month question's entry, typed at the end of the question; returns the
// month text as typed.
std::string ask_month(screenkit::Console& console);

}  // namespace tollog::timeacct
