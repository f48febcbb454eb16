#pragma once

#include <string_view>

#include "timeacct/file_table.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {

// The call log on the read channel. A missing call log fails here, before
// anything is read.
inline void open_call_log(FileTable& files) { files.open_for_reading(kCallLogName, kReadChannel); }

// Reads the open call log from where it stands to its end and hands each
// call record of the month to the caller: its date line, then its
// disconnect line. Every other line is read and dropped. A line is only
// valid during its call.
//
// The search for the disconnect line makes no end-of-file test: a record
// cut off by the end of the call log fails in read_line after its date line
// has been handed on, which is what the operations show and write.
//
// The call log may be gigabytes long: lines that cannot start a record of
// the month (or end one) are passed over in bulk by the reader, so the
// per-line work is the reader's scan and nothing else.
template <typename OnDateLine, typename OnDisconnectLine>
void scan_call_records(FileTable& files, std::string_view match, OnDateLine&& on_date_line,
                       OnDisconnectLine&& on_disconnect_line) {
    while (const auto line = files.next_line_starting_with(kReadChannel, match)) {
        if (!is_date_line(*line, match)) continue;
        on_date_line(*line);

        const auto disconnect = files.next_line_starting_with(kReadChannel, kDisconnectPrefix);
        // The end of the file came first: reading on fails past its end.
        on_disconnect_line(disconnect ? *disconnect : files.read_line(kReadChannel));
    }
}

}  // namespace tollog::timeacct
