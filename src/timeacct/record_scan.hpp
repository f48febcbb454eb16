#pragma once

#include <string_view>

#include "timeacct/file_table.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {

// The call log on the read channel. A missing call log fails here, before
// anything is read.
inline void open_call_log(FileTable& files) { files.open_for_reading(kCallLogName, kReadChannel); }

// Reads the open call log from where it stands to its end and hands each
// call record of the month to the caller's sinks (line_reader.hpp): its
// date line to `date`, then its disconnect line to `disconnect`, and then
// calls on_record(). Every other line is passed over unread.
//
// `date` sees each line that begins with the match text's first character
// and says by is_date_line() whether it was a date line of the month. Both
// sinks are cleared before each line.
//
// The search for the disconnect line makes no end-of-file test: a record
// cut off by the end of the call log fails after its date line has been
// handed on, which is what the operations show and write.
//
// Records that lie whole in the read buffer are handed on many at a time
// (LineReader::plain_records); each of the others, and every line the rules
// must read, is found one by one. Both give the sinks the same lines.
template <typename DateSink, typename DisconnectSink, typename OnRecord>
void scan_call_records(FileTable& files, std::string_view match, DateSink& date, DisconnectSink& disconnect,
                       OnRecord&& on_record) {
    class PlainCallRecords final : public LinePairSink {
    public:
        PlainCallRecords(std::string_view match, DateSink& date, DisconnectSink& disconnect,
                         OnRecord& on_record)
            : match_(match), date_(date), disconnect_(disconnect), on_record_(on_record) {}

        bool begins_pair(std::string_view line) override { return is_date_line(line, match_); }
        void pair(std::string_view date_line, std::string_view disconnect_line) override {
            date_.clear();
            date_.whole(date_line);
            disconnect_.clear();
            disconnect_.whole(disconnect_line);
            on_record_();
        }

    private:
        std::string_view match_;
        DateSink& date_;
        DisconnectSink& disconnect_;
        OnRecord& on_record_;
    };
    PlainCallRecords plain(match, date, disconnect, on_record);

    LineReader& lines = files.reader(kReadChannel);
    for (;;) {
        if (!match.empty()) lines.plain_records(match.front(), kDisconnectPrefix.front(), plain);
        if (match.empty() ? lines.at_end() : !lines.seek(match.front())) return;
        date.clear();
        lines.take_line(date);
        if (!date.is_date_line()) continue;

        // The end of the file came first: reading on fails past its end.
        if (!lines.seek(kDisconnectPrefix.front())) lines.fail_past_end();
        disconnect.clear();
        lines.take_line(disconnect);
        on_record();
    }
}

}  // namespace tollog::timeacct
