#include "screenkit/bar_menu.hpp"

#include "base/failure.hpp"
#include "screenkit/number_text.hpp"
#include "terminal/keys/scan_codes.hpp"

namespace tollog::screenkit {
namespace {

// The "F" and the number before each item.
constexpr float kLabelForeground = colour::black;

const std::string& item_text(const MenuValues& menu, float k) {
    const std::span<const std::string> texts = menu.item_texts;
    const int index = round_argument(k);
    // The caller has to supply a text for every item; a count beyond the
    // list is refused rather than read past it.
    if (index < 0 || static_cast<std::size_t>(index) >= texts.size()) {
        throw Failure(FailureCode::IllegalFunctionCall, "bar menu item beyond the item texts");
    }
    return texts[static_cast<std::size_t>(index)];
}

void draw_items(Console& con, const MenuValues& menu) {
    for (float k = 1; k <= menu.item_count; ++k) {
        const float r = menu.first_row + (k - 1) * menu.row_step;
        con.move_cursor(r, menu.column);
        con.set_colours(kLabelForeground, menu.label_background);
        con.print_text("F");
        con.print_line(number_text(k));
        con.move_cursor(r, menu.column + 3);
        con.set_colours(menu.text_foreground, menu.text_background);
        con.print_line(item_text(menu, k));
    }
}

void draw_help(Console& con, const MenuValues& menu) {
    const HelpRows rows = help_rows(menu.first_row, menu.item_count, menu.row_step);
    print_line_at(con, rows.first, 20, "Select with Highlighted bar and press enter (CR)");
    print_line_at(con, rows.second, 30, "or press correct F-key");
}

void draw_bar(Console& con, const MenuValues& menu, float marked, float marked_row) {
    con.move_cursor(marked_row, menu.column);
    con.set_colours(kLabelForeground, menu.bar_background);
    con.print_text("F");
    con.print_number(marked);
    con.move_cursor(marked_row, menu.column + 3);
    con.set_colours(menu.text_foreground, menu.bar_background);
    con.print_line(item_text(menu, marked));
}

}  // namespace

void bar_menu(Console& con, MenuValues& menu) {
    if (menu.row_step < 1) menu.row_step = 1;
    float marked = 1;
    float marked_row = menu.first_row;

    for (;;) {
        draw_items(con, menu);
        if (menu.help_off != 1) draw_help(con, menu);
        draw_bar(con, menu, marked, marked_row);

        const std::string key = con.wait_key();
        if (key == "\r") {
            menu.choice = marked;
            return;
        }
        // Only the key's last character is looked at: Down and Up arrive as
        // code 0 and their scan codes, F1..F10 as code 0 and scan codes
        // 59..68, and the same characters typed on their own ("P", "H", ";"
        // up to "D") act alike.
        const unsigned char last = static_cast<unsigned char>(key.back());
        if (last == terminal::scan::down) {
            marked_row += menu.row_step;
            marked += 1;
        }
        if (last == terminal::scan::up) {
            marked_row -= menu.row_step;
            marked -= 1;
        }
        constexpr float kBeforeF1 = terminal::scan::f1 - 1;
        for (float j = kBeforeF1 + 1; j <= kBeforeF1 + menu.item_count; ++j) {
            if (static_cast<float>(last) == j) {
                menu.choice = j - kBeforeF1;
                return;
            }
        }
        if (marked >= menu.item_count + 1 || marked == 0) {
            marked = 1;
            marked_row = menu.first_row;
        }
    }
}

}  // namespace tollog::screenkit
