#pragma once

#include "screenkit/console.hpp"

namespace tollog::screenkit {

// The eight values of a framed box, in the order the painter takes them.
struct BoxValues {
    float frame_style;  // 1..9; anything else frames with code 0
    float top_row;
    float left_column;
    float bottom_row;
    float right_limit;  // the column just right of the box
    float foreground;
    float background;
    float shadow_mode;  // 2 right, 1 left, anything else none
};

// Paints a framed box, its inside blanked in the box
// colours, and its drop shadow, which reprints in dark grey on black the
// characters already on the screen beside and below the box. Positions off
// the screen fail in the console layer.
void paint_framed_box(Console& console, const BoxValues& box);

}  // namespace tollog::screenkit
