#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace tollog::bench {

// What the generator writes: a call log as the dialling program writes it
// (a date line, one to four further lines and a disconnect line per record,
// months 1..12 mixed), or a monthly log as the extraction writes it (date
// line and disconnect line only, every record of one month).
enum class LogKind { CallLog, MonthlyLog };

struct LogOptions {
    LogKind kind = LogKind::CallLog;
    std::uint64_t seed = 1987;
    std::uint64_t target_bytes = 0;  // whole records, never more than this
    int month = 3;                   // the one month of a monthly log
};

// The 34 node codes of the service, in the order of the node table.
extern const std::string_view kNodeCodes[34];

// Produces the log in chunks of about a mebibyte and hands each to the sink;
// returns the number of bytes produced. The same options give the same
// bytes on every machine. Lines end in CR LF.
std::uint64_t generate_log(const LogOptions& options,
                           const std::function<void(std::string_view chunk)>& sink);

}  // namespace tollog::bench
