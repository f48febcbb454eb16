#include "screenkit/number_text.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tollog::testing {
namespace {

struct NumberTextCase {
    float value;
    const char* text;
};

// A blank or "-", then at most seven significant digits: rounded at the
// seventh digit (a following 5 or more rounds up), trailing zeros dropped,
// fixed-point while the digits fit in seven places, else scientific.
TEST(NumberText, Table) {
    // clang-format off
    const std::vector<NumberTextCase> cases = {
        // the examples of the layer's own description
        {0, " 0"}, {5, " 5"}, {12, " 12"}, {-3, "-3"}, {0.5f, " .5"}, {2.25f, " 2.25"},
        {1e6f, " 1000000"}, {1e7f, " 1E+07"}, {1, " 1"}, {-1, "-1"},
        // negative zero shows no sign
        {-0.0f, " 0"},
        // around 10^7: whole numbers below it are plain digits
        {9999999, " 9999999"}, {-9999999, "-9999999"}, {16777216, " 1.677722E+07"},
        {10000001, " 1E+07"}, {10000005, " 1.000001E+07"}, {12345678, " 1.234568E+07"},
        {15000000, " 1.5E+07"}, {1e8f, " 1E+08"}, {1.5e10f, " 1.5E+10"}, {1e38f, " 1E+38"},
        // the round-up carry at the seventh digit, through nines and into a
        // new leading digit
        {19999998, " 2E+07"}, {1.9999999f, " 2"}, {-1234567.5f, "-1234568"}, {2.0f / 3, " .6666667"},
        {0.01f, " .01"}, {1e-9f, " 1E-09"},
        // below 1: no 0 before the point, zeros after it up to 10^-7
        {0.1f, " .1"}, {-0.25f, "-.25"}, {1.0f / 3, " .3333333"}, {0.99999994f, " .9999999"},
        {0.0001234f, " .0001234"}, {1e-6f, " .000001"}, {1e-7f, " .0000001"}, {1e-8f, " 1E-08"},
        {1.234e-5f, " 1.234E-05"}, {1.4e-45f, " 1.401298E-45"},
        // fractions above 1
        {123.456f, " 123.456"}, {1234.5f, " 1234.5"}, {12345.67f, " 12345.67"},
    };
    // clang-format on
    for (const NumberTextCase& c : cases) {
        EXPECT_EQ(screenkit::number_text(c.value), c.text) << ::testing::PrintToString(c.value);
        EXPECT_EQ(screenkit::number_text_length(c.value), std::string_view(c.text).size())
            << ::testing::PrintToString(c.value);
    }
}

// The length told without the text is the text's, at every change of the
// count of digits, on both sides of zero.
TEST(NumberText, LengthWithoutTheText) {
    for (float power = 1; power <= 1e8f; power *= 10) {
        for (const float v : {power - 1, power, power + 1, power / 2, power + 0.5f}) {
            for (const float value : {v, -v}) {
                EXPECT_EQ(screenkit::number_text_length(value), screenkit::number_text(value).size())
                    << ::testing::PrintToString(value);
            }
        }
    }
}

}  // namespace
}  // namespace tollog::testing
