#pragma once

// The listing's usual records summed as whole numbers and folded into a
// node's totals in one step, in place of the carry rule record by record
// (add_to_totals, record_rules.hpp), which gives the same totals; a test
// holds the two to that.
//
// From totals whose minutes and seconds are whole numbers of 0 to 59 and
// whose hours are a whole number, records with minutes and seconds of at
// most 59 carry exactly as a clock does: the carry rule then gives
// seconds = T mod 60, minutes = (T div 60) mod 60 and hours + (T div 3600),
// T being the totals' 60 m + s plus every record's 60 m + s. As long as the
// hours stay below 2^24 every float sum on the way is exact, so the fold
// gives the very totals that adding record by record would.

#include <cstdint>

#include "timeacct/field_scan.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {

struct NodeSums {
    static constexpr std::uint32_t kHoursExact = std::uint32_t{1} << 24;
    static constexpr std::uint32_t kMostHoursPerRecord = 99 + 1;  // its hours and a carry

    std::uint64_t clock = 0;  // the sum of 60 m + s
    std::uint64_t hours = 0;
    std::uint32_t count = 0;  // records summed
    std::uint32_t limit = 0;  // records that may be summed from the totals folded last
    std::int32_t last_parts = 0;

    // Ready to sum from these totals, if they allow it.
    void start(const TimeTotals& totals) {
        limit = 0;
        const auto whole_in = [](float v, float high) {
            return v >= 0 && v <= high && v == static_cast<float>(static_cast<std::uint32_t>(v));
        };
        if (!whole_in(totals.minutes, 59) || !whole_in(totals.seconds, 59)) return;
        if (!whole_in(totals.hours, static_cast<float>(kHoursExact - 2 * kMostHoursPerRecord))) return;
        limit = (kHoursExact - 1 - static_cast<std::uint32_t>(totals.hours)) / kMostHoursPerRecord;
    }

    // The hours, minutes and seconds of a usual field (field_scan::usual_field)
    // that the sum can take.
    bool take(std::int32_t parts) {
        if (parts < 0 || count == limit) return false;
        const std::uint32_t minutes = (static_cast<std::uint32_t>(parts) >> 8) & 0xFF;
        const std::uint32_t seconds = static_cast<std::uint32_t>(parts) >> 16;
        if (minutes > 59 || seconds > 59) return false;
        clock += 60 * minutes + seconds;
        hours += static_cast<std::uint32_t>(parts) & 0xFF;
        ++count;
        last_parts = parts;
        return true;
    }

    void fold_into(TimeTotals& totals, ElapsedTime& last_record) {
        if (count == 0) return;
        const std::uint64_t all = 60 * static_cast<std::uint64_t>(totals.minutes) +
                                  static_cast<std::uint64_t>(totals.seconds) + clock;
        totals.seconds = static_cast<float>(all % 60);
        totals.minutes = static_cast<float>(all / 60 % 60);
        totals.hours = static_cast<float>(static_cast<std::uint64_t>(totals.hours) + hours + all / 3600);
        last_record = field_scan::elapsed_time_of_parts(last_parts);
        clock = hours = 0;
        count = 0;
    }
};

}  // namespace tollog::timeacct
