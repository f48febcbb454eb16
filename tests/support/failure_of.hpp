#pragma once

#include <optional>

#include "base/failure.hpp"

namespace tollog::testing {

// The code of the Failure that the work raises, or nothing when it raises
// none.
template <class Work>
std::optional<FailureCode> failure_of(Work&& work) {
    try {
        work();
    } catch (const Failure& failure) {
        return failure.code();
    }
    return std::nullopt;
}

}  // namespace tollog::testing
