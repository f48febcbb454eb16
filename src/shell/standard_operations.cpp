/*
 * Gathers the three timeacct operations into one Operations value, so that code holding it can
 * reach them through its members without naming them.
 */
#include "shell/main_menu.hpp"
#include "timeacct/monthly_log_extraction.hpp"
#include "timeacct/monthly_total_report.hpp"
#include "timeacct/node_time_listing.hpp"

namespace tollog::shell {

Operations standard_operations() {
    Operations ops;
    ops.monthly_total_report = timeacct::monthly_total_report;
    ops.monthly_log_extraction = timeacct::monthly_log_extraction;
    ops.node_time_listing = timeacct::node_time_listing;
    return ops;
}

}  // namespace tollog::shell
