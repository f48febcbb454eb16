#pragma once

#include "screenkit/console.hpp"
#include "timeacct/file_table.hpp"

namespace tollog::timeacct {

// Menu item 2: asks for a month, announces the monthly log it makes, and
// copies each call record of the month, reduced to its date line and its
// disconnect line, from the call log into "TOLLOG" + month text + ".LOG".
// Ends with the key-wait prompt on the box's bottom row; it shows no
// progress and no result.
void monthly_log_extraction(screenkit::Console& console, FileTable& files);

}  // namespace tollog::timeacct
