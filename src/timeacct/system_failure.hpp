#pragma once

#include <string_view>

#include "base/failure.hpp"

namespace tollog::timeacct {

// The failure for a system call on a file that failed with errno `error`.
FailureCode failure_code_of(int error) noexcept;

[[noreturn]] void throw_system_failure(int error, std::string_view doing, std::string_view name);

}  // namespace tollog::timeacct
