#pragma once

#include <cstddef>
#include <string>

namespace tollog::screenkit {

// The text form of a number: a blank (not negative) or "-", then at most
// seven significant digits in fixed-point or scientific form. Whole numbers
// below 10,000,000 show as plain digits.
std::string number_text(float value);

// The same text appended to `text`: a text kept from call to call gains a
// figure without any allocation.
void append_number_text(std::string& text, float value);

// The length of that text, told without making it for a whole number below
// 10,000,000 (a figure held back while it grows is measured, not written).
std::size_t number_text_length(float value);

}  // namespace tollog::screenkit
