#pragma once

#include <array>
#include <span>
#include <string>

#include "screenkit/console.hpp"

namespace tollog::screenkit {

// The main menu's list of item texts, slots 0 to 10.
using ItemTexts = std::array<std::string, 11>;

// The values of a bar menu. The selector writes `choice` when it returns
// and raises a `row_step` below 1 to 1; it changes nothing else.
struct MenuValues {
    // Slot k holds item k's text, slot 0 is not used; the caller supplies
    // a text for every item up to item_count.
    std::span<const std::string> item_texts;
    float first_row;
    float column;  // of the "F" labels; the texts start 3 further right
    float label_background;
    float text_foreground;
    float text_background;
    float bar_background;
    float item_count;
    float choice;
    float row_step;
    float help_off;  // 1 leaves out the help lines
};

// The rows of the two help lines, which stand below the items: two and
// three rows below the row that one more item would take.
struct HelpRows {
    float first;
    float second;
};
constexpr HelpRows help_rows(float first_row, float item_count, float row_step) {
    const float below = first_row + item_count * row_step;
    return {below + 2, below + 3};
}

// The bar menu: shows the items with a bar on one of them; Up and Down
// move the bar, Enter takes the marked item, F1..F10 take an item at once.
// Returns only when an item has been chosen.
void bar_menu(Console& console, MenuValues& menu);

}  // namespace tollog::screenkit
