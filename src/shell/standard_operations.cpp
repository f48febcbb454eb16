#include "shell/tollog.hpp"

#include "timeacct/node_time_listing.hpp"

namespace tollog::shell {

Operations standard_operations() {
    Operations ops;
    ops.monthly_total_report = [](screenkit::Console&, timeacct::FileTable&) {};
    ops.monthly_log_extraction = [](screenkit::Console&, timeacct::FileTable&) {};
    ops.node_time_listing = timeacct::node_time_listing;
    return ops;
}

}  // namespace tollog::shell
