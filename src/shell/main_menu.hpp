#pragma once

#include <functional>
#include <string>
#include <vector>

#include "screenkit/console.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/node_texts.hpp"

namespace tollog::shell {

// The three operations of the main menu. Tests put their own in.
struct Operations {
    std::function<void(screenkit::Console&, timeacct::FileTable&)> monthly_total_report;
    std::function<void(screenkit::Console&, timeacct::FileTable&)> monthly_log_extraction;
    std::function<void(screenkit::Console&, timeacct::FileTable&, timeacct::NodeTexts& city_names,
                       timeacct::NodeTexts& node_codes)>
        node_time_listing;
};

// The operations of the program itself.
Operations standard_operations();

// The main menu loop with its failure trap. Returns the exit
// status (0) when the user chooses item 4; any failure on the way shows the
// error notice, closes the files the failed work left open and starts the
// menu again.
int main_menu_loop(screenkit::Console& console, timeacct::FileTable& files, const Operations& operations);

// What the failure trap keeps of the failures of one run: one line for
// standard error each (failure_line.hpp), in the order they came, told when
// the program has ended and the terminal is given back.
using FailureLines = std::vector<std::string>;

// The same loop, keeping each failure's line in `failures`, also when the
// program ends by an exception (ProgramExit) that leaves the loop.
int main_menu_loop(screenkit::Console& console, timeacct::FileTable& files, const Operations& operations,
                   FailureLines& failures);

}  // namespace tollog::shell
