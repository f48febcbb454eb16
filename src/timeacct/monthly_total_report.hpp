#pragma once

#include "screenkit/console.hpp"
#include "timeacct/file_table.hpp"

namespace tollog::timeacct {

// Menu item 1: asks for a month, reads the call log once and shows the
// month's total connect time with the first and the last day on which a
// call of the month was made. The three figures are rewritten after every
// record counted, so they grow while the call log is read. Ends with the
// key-wait prompt on the box's bottom row.
void monthly_total_report(screenkit::Console& console, FileTable& files);

}  // namespace tollog::timeacct
