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
// This loop runs once per line of a call log that may be gigabytes long;
// per line it does a read and a prefix test, nothing else.
template <typename OnDateLine, typename OnDisconnectLine>
void scan_call_records(FileTable& files, std::string_view match, OnDateLine&& on_date_line,
                       OnDisconnectLine&& on_disconnect_line) {
    while (!files.end_of_file(kReadChannel)) {
        const std::string_view line = files.read_line(kReadChannel);
        if (!is_date_line(line, match)) continue;
        on_date_line(line);

        std::string_view further = files.read_line(kReadChannel);
        while (!is_disconnect_line(further)) further = files.read_line(kReadChannel);
        on_disconnect_line(further);
    }
}

}  // namespace tollog::timeacct
