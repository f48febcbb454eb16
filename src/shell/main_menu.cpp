#include "shell/main_menu.hpp"

#include <array>
#include <cstddef>
#include <new>
#include <string_view>
#include <tuple>

#include "base/failure.hpp"
#include "screenkit/bar_menu.hpp"
#include "screenkit/framed_box.hpp"
#include "screenkit/key_wait.hpp"
#include "shell/failure_line.hpp"

namespace tollog::shell {
namespace {

using screenkit::BoxValues;
using screenkit::Console;
using screenkit::ItemTexts;
using screenkit::MenuValues;
namespace colour = screenkit::colour;

// What an item of the main menu does when it is chosen.
enum class Action { report, extraction, listing, quit };

// One item of the main menu: its text (37 characters, dots included), what
// it runs, and the name under which standard error tells of that work's
// failures.
struct MenuItem {
    std::string_view text;
    Action action;
    std::string_view work;
};

// The main menu's items in the order it shows them; item k is also taken
// with Fk. A fifth item is one more row here and its case in run_item():
// the box, the title, the item rows and the help lines below them follow
// from the count.
constexpr std::array kItems{
    MenuItem{" - Show total time this month........", Action::report, kReportName},
    MenuItem{" - Make a new monthly time log file..", Action::extraction, kExtractionName},
    MenuItem{" - Make a complete log listing.......", Action::listing, kListingName},
    MenuItem{" - QUIT THIS PROGRAM.................", Action::quit, kMainMenuName},
};
static_assert(kItems.size() < std::tuple_size_v<ItemTexts>, "item k has slot k of the texts, slot 0 unused");
constexpr float kItemCount = kItems.size();

// The main menu screen. The box's shadow takes the last row on which a
// line ends without scrolling the screen, and the box grows upwards with
// its items: the title and the items hang from its top left corner, the
// help lines follow the items, and the bottom frame is the row below the
// second help line.
constexpr float kBoxBottom = screenkit::kLastSteadyRow - 1;
constexpr float kBoxLeft = 15;
constexpr float kItemsBelowTop = 7;
constexpr float kRowStep = 2;
constexpr float kBottomBelowTop = screenkit::help_rows(kItemsBelowTop, kItemCount, kRowStep).second + 1;
constexpr float kBoxTop = kBoxBottom - kBottomBelowTop;
static_assert(kBoxTop >= 1, "the items and the help lines fit between the top row and the shadow");
constexpr float kFirstItemRow = kBoxTop + kItemsBelowTop;
constexpr float kItemColumn = kBoxLeft + 7;     // of the "F" labels
constexpr BoxValues kMainBox{.frame_style = 3,  // double line
                             .top_row = kBoxTop,
                             .left_column = kBoxLeft,
                             .bottom_row = kBoxBottom,
                             .right_limit = 72,
                             .foreground = colour::bright_white,
                             .background = colour::white,
                             .shadow_mode = 2};  // on the right
constexpr float kTitleRow = kBoxTop + 3;
constexpr float kTitleColumn = kBoxLeft + 16;

constexpr screenkit::Colours kScreenColours{colour::bright_white, colour::blue};
constexpr screenkit::Colours kTitleColours{colour::bright_white, colour::green};

// The item that the bar menu's choice names, or none for a number that
// names no item.
const MenuItem* item_chosen(float choice) {
    for (std::size_t k = 1; k <= kItems.size(); ++k)
        if (choice == static_cast<float>(k)) return &kItems[k - 1];
    return nullptr;
}

// The name of the work that `running` is, for a failure's line.
std::string_view work_of(const MenuItem* running) { return running ? running->work : kMainMenuName; }

void run_item(const MenuItem& item, Console& con, timeacct::FileTable& files, const Operations& ops,
              timeacct::NodeTexts& city_names, timeacct::NodeTexts& node_codes) {
    switch (item.action) {
        case Action::report:
            ops.monthly_total_report(con, files);
            break;
        case Action::extraction:
            ops.monthly_log_extraction(con, files);
            break;
        case Action::listing:
            ops.node_time_listing(con, files, city_names, node_codes);
            break;
        case Action::quit:
            break;
    }
}

// One pass: the main menu screen, then the chosen item. False when the
// user has chosen to quit; `running` names the chosen item from the moment
// it runs.
bool menu_pass(Console& con, timeacct::FileTable& files, const Operations& ops, ItemTexts& items,
               timeacct::NodeTexts& city_names, timeacct::NodeTexts& node_codes, const MenuItem*& running) {
    con.set_colours(kScreenColours);
    con.clear_screen();
    screenkit::paint_framed_box(con, kMainBox);

    // Labels on brown, texts in bright white on blue, the bar red.
    MenuValues menu{.item_texts = items,
                    .first_row = kFirstItemRow,
                    .column = kItemColumn,
                    .label_background = colour::brown,
                    .text_foreground = colour::bright_white,
                    .text_background = colour::blue,
                    .bar_background = colour::red,
                    .item_count = kItemCount,
                    .choice = 0,
                    .row_step = kRowStep,
                    .help_off = 0};

    con.set_colours(kTitleColours);
    screenkit::print_line_at(con, kTitleRow, kTitleColumn, "Wirestride Time Recorder");

    for (std::size_t k = 1; k <= kItems.size(); ++k) items[k] = kItems[k - 1].text;

    screenkit::bar_menu(con, menu);

    const MenuItem* chosen = item_chosen(menu.choice);
    if (!chosen) return true;
    if (chosen->action == Action::quit) return false;
    running = chosen;
    run_item(*chosen, con, files, ops, city_names, node_codes);
    return true;
}

}  // namespace

int main_menu_loop(Console& con, timeacct::FileTable& files, const Operations& ops) {
    FailureLines failures;
    return main_menu_loop(con, files, ops, failures);
}

int main_menu_loop(Console& con, timeacct::FileTable& files, const Operations& ops, FailureLines& failures) {
    ItemTexts items{};
    timeacct::NodeTexts city_names{};
    timeacct::NodeTexts node_codes{};

    // The failure trap: armed before anything is painted, and for the whole
    // run. Whatever fails ends the running work, shows the notice, closes
    // the files the failed work left open, and the menu starts again from
    // the top. Ending the program (terminal::ProgramExit) is no failure and
    // passes, also out of the notice's key wait.
    for (;;) {
        bool failed = false;
        const MenuItem* running = nullptr;
        try {
            if (!menu_pass(con, files, ops, items, city_names, node_codes, running)) {
                files.close_all();
                return 0;
            }
        } catch (const Failure& failure) {
            failed = true;
            failures.push_back(failure_line(work_of(running), failure));
        } catch (const std::bad_alloc&) {
            failed = true;
            failures.push_back(failure_line(work_of(running), "", "out of memory"));
        }
        if (failed) {
            screenkit::error_notice(con);
            files.close_all_quietly();
        }
    }
}

}  // namespace tollog::shell
