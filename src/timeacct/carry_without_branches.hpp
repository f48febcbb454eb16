#pragma once

// The carry rule with the carries picked by bit masks instead of branches:
// whether a record carries is as good as random, and a mispredicted branch
// costs more than the whole sum. The rule itself is add_to_totals
// (record_rules.hpp); this gives the very same sums, which a test holds it
// to.

#include <bit>
#include <cstdint>

#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {

namespace carry_detail {

struct Carry {
    float carry;
    float sixty;
};

// 1 and 60 when the sum is above 59, else 0 and 0.
inline Carry above_59(float sum) noexcept {
    const std::uint32_t all = 0u - static_cast<std::uint32_t>(sum > 59);
    return {std::bit_cast<float>(std::bit_cast<std::uint32_t>(1.0f) & all),
            std::bit_cast<float>(std::bit_cast<std::uint32_t>(60.0f) & all)};
}

}  // namespace carry_detail

inline void add_to_totals_without_branches(TimeTotals& totals, const ElapsedTime& record) noexcept {
    totals.seconds = totals.seconds + record.seconds;
    const carry_detail::Carry minute = carry_detail::above_59(totals.seconds);
    totals.seconds = totals.seconds - minute.sixty;
    totals.minutes = totals.minutes + record.minutes + minute.carry;
    const carry_detail::Carry hour = carry_detail::above_59(totals.minutes);
    totals.minutes = totals.minutes - hour.sixty;
    totals.hours = totals.hours + record.hours + hour.carry;
}

}  // namespace tollog::timeacct
