#include "shell/tollog.hpp"
#include "timeacct/monthly_log_extraction.hpp"
#include "timeacct/monthly_total_report.hpp"

namespace tollog::shell {

Operations standard_operations() {
    Operations ops;
    ops.monthly_total_report = timeacct::monthly_total_report;
    ops.monthly_log_extraction = timeacct::monthly_log_extraction;
    ops.node_time_listing = [](screenkit::Console&, timeacct::FileTable&, timeacct::NodeTexts&,
                               timeacct::NodeTexts&) {};
    return ops;
}

}  // namespace tollog::shell
