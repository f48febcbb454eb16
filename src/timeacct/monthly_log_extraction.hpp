#pragma once

#include <cstddef>
#include <string_view>

#include "screenkit/console.hpp"
#include "timeacct/file_table.hpp"

namespace tollog::timeacct {

// Menu item 2: asks for a month, announces the monthly log it makes, and
// copies each call record of the month, reduced to its date line and its
// disconnect line, from the call log into "TOLLOG" + month text + ".LOG".
// Ends with the key-wait prompt on the box's bottom row; it shows no
// progress and no result.
void monthly_log_extraction(screenkit::Console& console, FileTable& files);

// The extraction itself: opens the call log, then the monthly log of the
// month text as typed, copies the month's records and puts the monthly log
// in place; returns the number of records copied. A record cut off by the
// end of the call log puts in place the records before it and its date
// line, and then fails; any other failure leaves an earlier monthly log as
// it was.
std::size_t extract_monthly_log(FileTable& files, std::string_view month);

}  // namespace tollog::timeacct
