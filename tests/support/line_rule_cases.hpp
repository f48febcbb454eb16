#pragma once

#include <string>
#include <vector>

#include "support/plain_reading.hpp"

namespace tollog::testing {

// Files that show the line rules one at a time, each with the lines they
// read as: the cases every reader test shares, and that plain_lines is
// itself held to.
struct LineRuleCase {
    const char* what;
    std::string bytes;
    Lines lines;
};

const std::vector<LineRuleCase>& line_rule_cases();

}  // namespace tollog::testing
