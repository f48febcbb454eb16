#include "shell/tollog.hpp"

namespace tollog::shell {

Operations standard_operations() {
    Operations ops;
    ops.monthly_total_report = [](screenkit::Console&, timeacct::FileTable&) {};
    ops.monthly_log_extraction = [](screenkit::Console&, timeacct::FileTable&) {};
    ops.node_time_listing = [](screenkit::Console&, timeacct::FileTable&, timeacct::NodeTexts&,
                               timeacct::NodeTexts&) {};
    return ops;
}

}  // namespace tollog::shell
