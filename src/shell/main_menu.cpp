#include "shell/main_menu.hpp"

#include <new>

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

constexpr screenkit::Colours kScreenColours{colour::bright_white, colour::blue};
constexpr screenkit::Colours kTitleColours{colour::bright_white, colour::green};

// The name of the work that item `choice` runs, for a failure's line.
std::string_view work_of(float choice) {
    if (choice == 1) return kReportName;
    if (choice == 2) return kExtractionName;
    if (choice == 3) return kListingName;
    return kMainMenuName;
}

// One pass: the main menu screen, then the chosen item. Returns the chosen
// item number; `running` holds it from the moment the item runs.
float menu_pass(Console& con, timeacct::FileTable& files, const Operations& ops, ItemTexts& items,
                timeacct::NodeTexts& city_names, timeacct::NodeTexts& node_codes, float& running) {
    con.set_colours(kScreenColours);
    con.clear_screen();

    const BoxValues box{3, 3, 15, 22, 72, colour::bright_white, colour::white, 2};
    screenkit::paint_framed_box(con, box);

    // Labels on brown, texts in bright white on blue, the bar red; four
    // items, every second row.
    MenuValues menu{items,
                    box.top_row + 7,
                    box.left_column + 7,
                    15,
                    colour::brown,
                    colour::bright_white,
                    colour::blue,
                    colour::red,
                    4,
                    0,
                    2,
                    0};

    con.set_colours(kTitleColours);
    screenkit::print_line_at(con, box.top_row + 3, box.left_column + 16, "Wirestride Time Recorder");

    items[1] = " - Show total time this month........";
    items[2] = " - Make a new monthly time log file..";
    items[3] = " - Make a complete log listing.......";
    items[4] = " - QUIT THIS PROGRAM.................";

    screenkit::bar_menu(con, menu);

    const float choice = menu.choice;
    if (choice == 4) return choice;
    running = choice;
    if (choice == 1) ops.monthly_total_report(con, files);
    if (choice == 2) ops.monthly_log_extraction(con, files);
    if (choice == 3) ops.node_time_listing(con, files, city_names, node_codes);
    return choice;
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
        float running = 0;
        try {
            if (menu_pass(con, files, ops, items, city_names, node_codes, running) == 4) {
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
