#pragma once

#include <string>

namespace tollog::screenkit {

// The text form of a number: a blank (not negative) or "-", then at most
// seven significant digits in fixed-point or scientific form. Whole numbers
// below 10,000,000 show as plain digits.
std::string number_text(float value);

}  // namespace tollog::screenkit
