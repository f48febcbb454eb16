#pragma once

// How the program reads its files, written once for the tests: one byte at
// a time over the whole file in memory, as plainly as it can be put. Every
// reader of the program, however it searches, is held to what this says.
//
//   plain_lines(bytes)                    every line of a file
//   plain_call_records(bytes, match)      the call records the report and the
//                                         extraction see for a match text
//   plain_monthly_log(records)            the bytes the extraction writes
//   plain_disconnect_lines(bytes)         the lines the listing counts
//   PlainReading                          line by line, with the end-of-file
//                                         test, for a test that interleaves
//                                         the two as the program does
//
// A line here is the whole text a reader hands on, however it hands it:
// whole, or (a line longer than its buffer, or one with a NUL dropped) as
// pieces streamed one after the other and put together by the sink.
//
// The rules:
// - A CR (13) ends a line; an LF (10) right after it belongs to that line
//   end. Only the very next byte counts: in CR NUL LF the LF begins the next
//   line.
// - An LF anywhere else is a character of the line, and so is a CR whose
//   last kept character before it is such an LF (LF NUL CR too, as the NUL
//   is not kept): LF-only files read as one line.
// - NUL (0) is dropped wherever it stands; a line of NULs alone is an empty
//   line.
// - A byte 26, or the physical end, ends the last line and the file: nothing
//   after a 26 is read. The end-of-file test is true there, and consumes
//   nothing but the LF of a CR LF before it.
// - The file's first byte starts a line as if a line end stood before it,
//   but no LF there belongs to a line end: a leading LF is a character.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tollog::testing {

using Lines = std::vector<std::string>;

class PlainReading {
public:
    explicit PlainReading(std::string_view bytes) : bytes_(bytes) {}

    // True when no byte is left or the next byte is 26.
    bool at_end();
    // The next line, or nothing at the end.
    std::optional<std::string> read_line();

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool lf_pending_ = false;  // pos_ follows a CR: an LF there belongs to it
};

Lines plain_lines(std::string_view bytes);

// The lines that begin with `prefix`, in their order.
Lines starting_with(const Lines& lines, std::string_view prefix);

// A call record: a date line of the month and the first disconnect line
// after it (timeacct::is_date_line, is_disconnect_line).
struct PlainRecord {
    std::string date_line;
    std::string disconnect_line;
    bool operator==(const PlainRecord&) const = default;
};

struct PlainRecords {
    std::vector<PlainRecord> records;
    // The date line of a record that the end of the file cuts off: reading
    // on for its disconnect line fails (input past end) after it was seen.
    std::optional<std::string> cut_off;
    bool operator==(const PlainRecords&) const = default;
};

// The records of the month whose match text is `match` (timeacct::match_text
// of the month typed), as the record scan finds them from the file's start.
PlainRecords plain_call_records(std::string_view bytes, std::string_view match);

// What the extraction writes from them: each date line and disconnect line
// followed by CR LF, and last the date line of a cut-off record.
std::string plain_monthly_log(const PlainRecords& records);

// The lines of a monthly log that the listing counts: those that begin with
// "D", each with its node code and elapsed time.
Lines plain_disconnect_lines(std::string_view bytes);

}  // namespace tollog::testing
