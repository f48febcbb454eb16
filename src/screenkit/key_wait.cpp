#include "screenkit/key_wait.hpp"

#include "screenkit/framed_box.hpp"

namespace tollog::screenkit {

void key_wait_prompt(Console& con, const float& row) {
    con.set_colours(31, 4);
    con.move_cursor(row, 27);
    con.print_line("Press Any Key to Continue");
    con.wait_key();
}

void error_notice(Console& con) {
    const BoxValues box{9, 3, 3, 9, 74, 31, 4, 2};
    const float top = box.top_row;
    const float left = box.left_column;

    paint_framed_box(con, box);
    con.set_colours(15, box.background);
    con.move_cursor(top + 2, left + 3);
    con.print_line("An error as occured that I can not handle. Make sure that you");
    con.move_cursor(top + 3, left + 3);
    con.print_line("have followed directions correctly. ");
    con.set_colours(15, 4);
    con.move_cursor(top + 4, left + 3);
    con.print_line("Press any key and I will return to prg. so you can try again");
    key_wait_prompt(con, box.bottom_row);
}

}  // namespace tollog::screenkit
