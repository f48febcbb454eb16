#pragma once

#include <array>
#include <string>

namespace tollog::timeacct {

// One text per city node, slots 1..34; slot 0 is never used.
inline constexpr int kNodes = 34;
using NodeTexts = std::array<std::string, kNodes + 1>;

}  // namespace tollog::timeacct
