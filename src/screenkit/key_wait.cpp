/*
 * Shows a fixed failure notice and the blinking prompt that holds the screen until a key comes.
 * Neither routine restores the colours it found, so whatever prints next has to set its own.
 */
#include "screenkit/key_wait.hpp"

#include "screenkit/framed_box.hpp"

namespace tollog::screenkit {
namespace {

// The notice's frame blinks like the prompt on its bottom edge; its texts
// stand still.
constexpr Colours kNoticeBoxColours{colour::bright_white + colour::blink, colour::red};
constexpr Colours kNoticeTextColours{colour::bright_white, colour::red};

}  // namespace

void key_wait_prompt(Console& con, float row) {
    con.set_colours(kKeyWaitPromptColours);
    print_line_at(con, row, 27, "Press Any Key to Continue");
    con.wait_key();
}

void error_notice(Console& con) {
    const BoxValues box{.frame_style = 9,  // dark shade
                        .top_row = 3,
                        .left_column = 3,
                        .bottom_row = 9,
                        .right_limit = 74,
                        .foreground = kNoticeBoxColours.foreground,
                        .background = kNoticeBoxColours.background,
                        .shadow_mode = 2};  // on the right
    const float top = box.top_row;
    const float left = box.left_column;

    // The box goes first because painting it blanks its inside, which would wipe out the texts.
    paint_framed_box(con, box);
    con.set_colours(kNoticeTextColours);
    // With the corner at 3, 3 the texts fill rows 5 to 7 from column 6; this longest one, 61
    // characters, ends at column 66, inside the limit of 74.
    print_line_at(con, top + 2, left + 3, "An error as occured that I can not handle. Make sure that you");
    print_line_at(con, top + 3, left + 3, "have followed directions correctly. ");
    con.set_colours(kNoticeTextColours);
    print_line_at(con, top + 4, left + 3, "Press any key and I will return to prg. so you can try again");
    // Comes last, since it blocks, and overwrites part of the frame's bottom edge.
    key_wait_prompt(con, box.bottom_row);
}

}  // namespace tollog::screenkit
