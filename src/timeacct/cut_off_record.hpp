#pragma once

#include <string>
#include <utility>

#include "base/failure.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {

// What the user is told when the call log ends inside a record.
inline constexpr std::string_view kCutOffRecordReason = "the last record has no disconnect line";

// Runs a scan of the call log's records. The only read past the end of
// the call log that such a scan makes is the search for a record's
// disconnect line, so that failure is told as the record it cut off.
template <typename Scan>
void scan_telling_cut_off_record(Scan&& scan) {
    try {
        std::forward<Scan>(scan)();
    } catch (Failure& failure) {
        if (failure.code() == FailureCode::InputPastEnd)
            failure.tell(std::string(kCallLogName), std::string(kCutOffRecordReason));
        throw;
    }
}

}  // namespace tollog::timeacct
