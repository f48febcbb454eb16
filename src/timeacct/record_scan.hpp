#pragma once

#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {

// The call log on the read channel. A missing call log fails here, before
// anything is read.
inline void open_call_log(FileTable& files) { files.open_for_reading(kCallLogName, kReadChannel); }

// Reads the open call log from where it stands to its end and hands each
// call record of the month to the caller's sinks (line_source.hpp): its
// date line to `date`, then its disconnect line to `disconnect`, and then
// calls on_record(). Every other line is passed over unread.
//
// `date` sees each line that begins with the match text's first character
// (every line, for an empty match text) and says by is_date_line() whether
// it was a date line of the month. Both sinks are cleared before each line.
//
// The search for the disconnect line makes no end-of-file test: a record
// cut off by the end of the call log fails (InputPastEnd, told as that
// record) after its date line has been handed on, which is what the
// operations show and write. No other read of the scan goes past the end.
template <typename DateSink, typename DisconnectSink, typename OnRecord>
void scan_call_records(FileTable& files, std::string_view match, DateSink& date, DisconnectSink& disconnect,
                       OnRecord&& on_record) {
    LineSource& lines = files.reader(kReadChannel);
    for (;;) {
        date.clear();
        if (match.empty()) {
            if (lines.at_end()) return;
            lines.take_line(date);
        } else if (!lines.take_next(match.front(), date)) {
            return;
        }
        if (!date.is_date_line()) continue;

        disconnect.clear();
        if (!lines.take_next(kDisconnectPrefix.front(), disconnect)) {
            try {
                lines.fail_past_end();
            } catch (Failure& failure) {
                failure.tell(std::string(kCallLogName), "the last record has no disconnect line");
                throw;
            }
        }
        on_record();
    }
}

}  // namespace tollog::timeacct
