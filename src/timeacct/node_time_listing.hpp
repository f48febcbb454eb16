#pragma once

#include "screenkit/console.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/node_texts.hpp"

namespace tollog::timeacct {

// Menu item 3: asks for a month, reads that month's monthly log (written
// before by the extraction) and lists hours and minutes per city node, once
// with zeros before the reading and once with the month's totals. The two
// arrays are the caller's and are filled with the node table on every call.
void node_time_listing(screenkit::Console& console, FileTable& files, NodeTexts& city_names,
                       NodeTexts& node_codes);

}  // namespace tollog::timeacct
