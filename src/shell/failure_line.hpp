#pragma once

#include <string>
#include <string_view>

#include "base/failure.hpp"

namespace tollog::shell {

// The names under which standard error tells what failed.
inline constexpr std::string_view kReportName = "the monthly total report";
inline constexpr std::string_view kExtractionName = "the monthly log extraction";
inline constexpr std::string_view kListingName = "the per-node time listing";
inline constexpr std::string_view kMainMenuName = "the main menu";

// The one line (with its line end) that standard error gets for a failure:
// "tollog: <operation>: <file>: <reason>", the file left out when the
// failure concerns none. The file name is shown as it can go to a
// terminal (shown_text.hpp).
std::string failure_line(std::string_view operation, std::string_view file, std::string_view reason);
std::string failure_line(std::string_view operation, const Failure& failure);

}  // namespace tollog::shell
