#pragma once

#include <string_view>

#include "base/failure.hpp"

namespace tollog::timeacct {

// The failure for a system call on a file that failed with errno `error`.
[[noreturn]] void throw_system_failure(int error, std::string_view doing, std::string_view name);

}  // namespace tollog::timeacct
