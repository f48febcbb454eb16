#include "screenkit/number_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tollog::screenkit {
namespace {

constexpr int kSignificant = 7;

// Digits d1..dn (no trailing zeros, n <= 7) and exponent e such that the
// magnitude is d1..dn x 10^e, rounded at the seventh digit with a following
// 5 or more rounding up.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal decimal_of(float magnitude) {
    // The exact decimal expansion of a float has at most a little over a
    // hundred significant digits; ask for all of them so that the rounding
    // below sees the true following digit.
    char buffer[192];
    std::snprintf(buffer, sizeof buffer, "%.150e", static_cast<double>(magnitude));
    std::string mantissa;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p != '.') mantissa.push_back(*p);
    }
    int exponent10 = std::atoi(p + 1);  // magnitude = m1.m2m3... x 10^exponent10

    std::string digits = mantissa.substr(0, kSignificant);
    if (mantissa[kSignificant] >= '5') {
        int i = kSignificant - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent10;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());
    return {digits, exponent10 - (n - 1)};
}

// The sign character and the digits of a whole number below 10^7, written
// from the back so that they end at `out_end`, with room for eight
// characters before it; returns where they start. No printf: the report's refresh makes three of these
// after every record.
char* sign_and_digits(char sign, std::uint32_t whole, char* out_end) noexcept {
    char* p = out_end;
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    *--p = sign;
    return p;
}

// The general form of any other value.
std::string general_text(char sign, float magnitude);

}  // namespace

void append_number_text(std::string& text, float value) {
    const char sign = std::signbit(value) && value != 0.0f ? '-' : ' ';
    const float magnitude = std::fabs(value);
    // The common case: every figure the program shows is a whole number
    // below 10^7, whose form is its plain digits.
    if (magnitude < 1e7f && magnitude == std::trunc(magnitude)) {
        char buffer[8];
        const char* start =
            sign_and_digits(sign, static_cast<std::uint32_t>(magnitude), buffer + sizeof buffer);
        text.append(start, static_cast<std::size_t>(buffer + sizeof buffer - start));
        return;
    }
    text += general_text(sign, magnitude);
}

std::size_t general_number_text_length(float value) { return number_text(value).size(); }

std::string number_text(float value) {
    std::string text;
    append_number_text(text, value);
    return text;
}

namespace {

std::string general_text(char sign, float magnitude) {
    std::string text(1, sign);
    if (!std::isfinite(magnitude)) return text + (std::isnan(magnitude) ? "NAN" : "INF");

    const Decimal d = decimal_of(magnitude);
    const int n = static_cast<int>(d.digits.size());
    const int e = d.exponent;
    if (std::abs(e) <= 7 && n + e <= 7) {
        if (e >= 0) {
            text += d.digits;
            text.append(static_cast<std::size_t>(e), '0');
        } else if (-n < e) {
            text += d.digits.substr(0, static_cast<std::size_t>(n + e));
            text += '.';
            text += d.digits.substr(static_cast<std::size_t>(n + e));
        } else {
            text += '.';
            text.append(static_cast<std::size_t>(-(n + e)), '0');
            text += d.digits;
        }
        return text;
    }

    text += d.digits[0];
    if (n > 1) {
        text += '.';
        text += d.digits.substr(1);
    }
    const int shown = e + n - 1;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", shown < 0 ? '-' : '+', std::abs(shown));
    return text + exponent;
}

}  // namespace

}  // namespace tollog::screenkit
