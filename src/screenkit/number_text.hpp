#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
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
// 10,000,000 (a figure held back while it grows is measured, not written:
// the report measures three after every record).
std::size_t general_number_text_length(float value);
inline std::size_t number_text_length(float value) {
    const float magnitude = std::fabs(value);
    if (magnitude < 1e7f) {
        const auto whole = static_cast<std::uint32_t>(magnitude);
        if (static_cast<float>(whole) == magnitude) {
            // The sign and the first digit, and one for each power of ten
            // reached, with no branch to mispredict.
            return std::size_t{2} + (whole >= 10) + (whole >= 100) + (whole >= 1000) + (whole >= 10000) +
                   (whole >= 100000) + (whole >= 1000000);
        }
    }
    return general_number_text_length(value);
}

}  // namespace tollog::screenkit
