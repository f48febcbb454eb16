#pragma once

#include <array>
#include <string>

#include "screenkit/console.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/node_index.hpp"
#include "timeacct/node_texts.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {

// The time totals of one listing, slot k for node k, slot 0 unused; every
// number starts at 0.
using NodeTimes = std::array<TimeTotals, kNodes + 1>;

// Opens the monthly log of that name, adds every disconnect line of it to
// its node's totals and closes it. A missing monthly log: Failure, before
// anything is added.
void read_monthly_log(FileTable& files, const std::string& log_name, const NodeIndex& nodes,
                      NodeTimes& times);

// Menu item 3: asks for a month, reads that month's monthly log (written
// before by the extraction) and lists hours and minutes per city node, once
// with zeros before the reading and once with the month's totals. The two
// arrays are the caller's and are filled with the node table on every call.
void node_time_listing(screenkit::Console& console, FileTable& files, NodeTexts& city_names,
                       NodeTexts& node_codes);

}  // namespace tollog::timeacct
