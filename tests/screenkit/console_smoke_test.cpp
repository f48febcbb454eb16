/*
 * Text printed after a cursor move must land in the frame at that place, and the line end must
 * take the cursor to column 1 of the next row.
 */
#include <gtest/gtest.h>

#include "screenkit/console.hpp"
#include "support/scripted_keyboard.hpp"
#include "support/screen_text.hpp"

namespace tollog::testing {
namespace {

TEST(ConsoleSmoke, PrintLineWritesAtTheCursor) {
    NullSink sink;
    ScriptedKeyboard keys;
    screenkit::Console con(sink, keys);
    con.move_cursor(3, 5);
    con.print_line("abc");
    EXPECT_EQ(cells(con.frame(), 3, 5, 7), "abc");
    EXPECT_EQ(con.cursor_row(), 4);
    EXPECT_EQ(con.cursor_column(), 1);
}

}  // namespace
}  // namespace tollog::testing
