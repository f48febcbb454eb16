#include "timeacct/monthly_log_extraction.hpp"

#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "screenkit/key_wait.hpp"
#include "timeacct/line_parts.hpp"
#include "timeacct/month_box.hpp"
#include "timeacct/record_rules.hpp"
#include "timeacct/record_scan.hpp"

namespace tollog::timeacct {

using screenkit::print_line_at;

std::size_t extract_monthly_log(FileTable& files, std::string_view month) {
    const std::string match = match_text(month);
    std::size_t records = 0;

    open_call_log(files);
    // An earlier monthly log stays as it was until this one is complete
    // (ReplacementFile).
    files.open_for_writing(monthly_log_name(month), kWriteChannel);
    // The two lines of each record go to the monthly log as they stream
    // past, however long they are.
    DateLineCopy date(match, files.writer(kWriteChannel));
    LineCopy disconnect(files.writer(kWriteChannel));
    try {
        scan_call_records(files, match, date, disconnect, [&records] { ++records; });
    } catch (const Failure& failure) {
        // A record cut off by the end of the call log: the records copied
        // before it and its date line are this month's log, so it replaces
        // the earlier one before the failure goes on to the notice. Any
        // other failure (a write that failed, a read error) leaves a log
        // that is not whole, which the failure trap throws away.
        if (failure.code() == FailureCode::InputPastEnd) files.close(kWriteChannel);
        throw;
    }
    // The monthly log is written out and put in place here; a full disk
    // fails at the latest now, before the prompt could suggest success.
    files.close_all();
    return records;
}

void monthly_log_extraction(screenkit::Console& con, FileTable& files) {
    const float top = kMonthBox.top_row;
    const float left = kMonthBox.left_column;

    paint_month_box(con, "Wirestride Time Log", "---------------------");
    const std::string month = ask_month(con);

    // The announcement is on the screen before any file is opened, and the
    // call log is opened before the monthly log: a missing call log leaves
    // an earlier monthly log as it was.
    print_line_at(con, top + 7, left + 11, "This will make a time-log file with the");
    print_line_at(con, top + 9, left + 11, "Name " + monthly_log_name(month) + " on present drive");
    extract_monthly_log(files, month);

    screenkit::key_wait_prompt(con, kMonthBox.bottom_row);
}

}  // namespace tollog::timeacct
