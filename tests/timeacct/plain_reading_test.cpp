// The plain reading that every reader is held to, held to the table of the
// line rules and to the record scan's rules on small files.
#include "support/plain_reading.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/call_log_text.hpp"
#include "support/line_rule_cases.hpp"

namespace tollog::testing {
namespace {

TEST(PlainReading, ReadsTheLinesOfEachCase) {
    for (const LineRuleCase& c : line_rule_cases()) EXPECT_EQ(plain_lines(c.bytes), c.lines) << c.what;
}

// The end-of-file test consumes nothing but the LF of a CR LF.
TEST(PlainReading, TheEndOfFileTestConsumesNothing) {
    // The length 6 is needed because the literal starts with a NUL; built from the bare pointer,
    // the string would be empty.
    const std::string bytes("\0a\r\nb\x1a", 6);
    PlainReading reading(bytes);
    EXPECT_FALSE(reading.at_end()) << "a NUL is a byte";
    EXPECT_FALSE(reading.at_end());
    // The leading NUL counts as a byte for the end test, yet it is missing from the line that is
    // read.
    EXPECT_EQ(reading.read_line(), "a");
    EXPECT_FALSE(reading.at_end());
    EXPECT_EQ(reading.read_line(), "b");
    // The 0x1A after "b" counts as the end, so the next read gives no line rather than an empty
    // one.
    EXPECT_TRUE(reading.at_end());
    EXPECT_EQ(reading.read_line(), std::nullopt);
}

TEST(PlainReading, FindsTheRecordsOfTheMonth) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string match;
        // Pairs of date line and disconnect line come first, then the date line of a record that
        // the end cut off, if there is one.
        PlainRecords records;
    };
    // With the empty match, "x" pairs with "D 1", then "D 2" is itself taken as a date line and
    // stays open because "y" is no disconnect line.
    const Case cases[] = {
        {"further lines passed over, other months left",
         crlf_lines({"3/01/87 a", "CONNECT", "D A 00:00:01:00", "4/01/87 b", "D B", "3/02/87 c", "D C"}),
         "3",
         {{{"3/01/87 a", "D A 00:00:01:00"}, {"3/02/87 c", "D C"}}, std::nullopt}},
        {"month 1 leaves months 10 to 12",
         crlf_lines({"10/01/87", "D X", "1/02/88", "D Y"}),
         "1",
         {{{"1/02/88", "D Y"}}, std::nullopt}},
        {"a record without its disconnect line runs on to the next one",
         crlf_lines({"3/01/87 a", "3/02/87 b", "D B"}),
         "3",
         {{{"3/01/87 a", "D B"}}, std::nullopt}},
        {"cut off by the end",
         crlf_lines({"3/01/87 a", "D A", "3/02/87 b", "x"}),
         "3",
         {{{"3/01/87 a", "D A"}}, "3/02/87 b"}},
        {"an empty match text takes every line for a date line",
         crlf_lines({"x", "D 1", "D 2", "y"}),
         "",
         {{{"x", "D 1"}}, "D 2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(plain_call_records(c.bytes, c.match), c.records) << c.what;
    // Index 3 is the cut-off case, so keep its place in the array. Its open date line still
    // reaches the monthly log, while the further line "x" does not.
    EXPECT_EQ(plain_monthly_log(plain_call_records(cases[3].bytes, "3")),
              crlf_lines({"3/01/87 a", "D A", "3/02/87 b"}));
}

TEST(PlainReading, TheListingCountsTheLinesThatBeginWithD) {
    // Only the first byte decides, and its letter case matters: "d x" and " D" drop out, a bare
    // "D" stays.
    EXPECT_EQ(plain_disconnect_lines(crlf_lines({"3/01/87", "D CAPAL 00:00:01:00", "d x", "", " D", "D"})),
              (Lines{"D CAPAL 00:00:01:00", "D"}));
}

}  // namespace
}  // namespace tollog::testing
