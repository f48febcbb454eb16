/*
 * Holds the rules that read call log text and add up times to tables of literal inputs and
 * results. A month becomes a match text that picks out date lines, while a disconnect line yields
 * an elapsed time to add to running totals. The table loops use EXPECT checks, so a failing row is
 * reported and the rest still run. Floats are compared exactly, which makes rounding part of what
 * is held.
 */
#include "timeacct/record_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace tollog::timeacct {
namespace {

// A text that begins with 0 is cut to its last character, so "012" gives "2", not "12".
TEST(RecordRules, MatchText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"05", "5"}, {"5", "5"}, {"10", "10"}, {"0", "0"}, {"00", "0"}, {"012", "2"}, {"", ""}, {"1 ", "1 "},
    };
    for (const auto& [month, match] : cases)
        EXPECT_EQ(match_text(month), match) << "month text \"" << month << '"';
}

// The line must begin with the match text, and the next character, if there is one, must not be a
// digit. No slash is asked for: "1x" passes for "1".
TEST(RecordRules, IsDateLine) {
    struct Case {
        std::string line;
        std::string match;
        bool date;
    };
    const std::vector<Case> cases = {
        {"1/05/87 10:00", "1", true},
        {"10/05/87 10:00", "1", false},  // month 1 does not take months 10 to 12
        {"12/31/87", "1", false},
        {"10/05/87 10:00", "10", true},
        {"11/05/87", "10", false},
        {"1", "1", true},  // no character after the match text
        {"1x", "1", true},
        {"1 05", "1", true},
        {"", "1", false},
        {"3", "10", false},  // shorter than the match text
        {"D 1 00:00:10:00", "D", true},
        {"d/01", "D", false},  // case matters
        {"anything", "", true},
        {"", "", true},
        {"5/01/87", "5", true},
        {"05/01/87", "5", false},
        {"12/01/87", "12", true},
        {"123", "12", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_date_line(c.line, c.match), c.date)
            << '"' << c.line << "\" for match text \"" << c.match << '"';
}

// Skips the given length and one character more, whatever it is, then takes up to two: "10/05"
// with length 1 skips "10" and gives "/0".
TEST(RecordRules, DayText) {
    // clang-format off
    const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
        {"3/05/87 10:00", 1, "05"}, {"10/31/87", 2, "31"}, {"3/5", 1, "5"}, {"3/", 1, ""},
        {"3", 1, ""},               {"", 0, ""},           {"x05/", 0, "05"},  {"10/05", 1, "/0"},
    };
    // clang-format on
    for (const auto& [line, length, day] : cases)
        EXPECT_EQ(day_text(line, length), day) << line << ", L " << length;
}

TEST(RecordRules, IsDisconnectLine) {
    EXPECT_TRUE(is_disconnect_line("D"));
    EXPECT_TRUE(is_disconnect_line("Disconnect"));
    EXPECT_FALSE(is_disconnect_line("d"));
    EXPECT_FALSE(is_disconnect_line(""));
    EXPECT_FALSE(is_disconnect_line(" D"));
}

// Blanks, tabs and line feeds are skipped, but not a carriage return. Reading stops at the first
// character that does not fit, and text without a number gives 0. 16777217 is 2^24 + 1, which a
// float cannot hold.
TEST(RecordRules, TextValue) {
    // clang-format off
    const std::vector<std::pair<std::string, float>> cases = {
        {"05", 5.0f},  {" 5", 5.0f},   {"5:", 5.0f},    {":5", 0.0f},  {"", 0.0f},     {"\t\n 7", 7.0f},
        {"-3", -3.0f}, {"+4", 4.0f},   {"+", 0.0f},     {"-", 0.0f},   {".", 0.0f},    {"-.", 0.0f},
        {"1.5", 1.5f}, {".5", 0.5f},   {"7.", 7.0f},    {"1e5", 1.0f}, {"1.2.3", 1.2f}, {"12 3", 12.0f},
        {"- 3", 0.0f}, {"\r5", 0.0f},  {"0x10", 0.0f},  {"99", 99.0f}, {"-0", 0.0f},   {"  +0.25x", 0.25f},
        {"16777217", 16777216.0f},  {"16777217.0", 16777216.0f},  {"123456789012345678901234", 1.2345679e23f},
    };
    // clang-format on
    for (const auto& [text, value] : cases) EXPECT_EQ(text_value(text), value) << '"' << text << '"';
    // Negative zero compares equal to zero, so the "-0" row cannot tell them apart.
    EXPECT_FALSE(std::signbit(text_value("-0"))) << "no negative zero";
}

// Hours are the field's first two characters, minutes its fourth and fifth, seconds its last two.
// In a short field these overlap: "01:02" gives 1, 2, 2. In "D 00:00 00:04:05:06" the field is "00
// 00:04", hence 0, 0, 4.
TEST(RecordRules, ElapsedTime) {
    struct Case {
        const char* what;
        std::string line;
        ElapsedTime time;
    };
    const std::vector<Case> cases = {
        {"after \" 00:\"", "D 12345 00:01:02:03 x", {1, 2, 3}},
        {"first of two \" 00:\"", "D 00:01:02:03 00:04:05:06", {1, 2, 3}},
        {"first \" 00:\" even inside another field", "D 00:00 00:04:05:06", {0, 0, 4}},
        {"no \" 00:\": characters 4 to 11", "D 101:02:03xyz", {1, 2, 3}},
        {"short field: seconds its last two", "D 12 00:01:02", {1, 2, 2}},
        {"field of one character", "D 12 00:7", {7, 0, 7}},
        {"nothing after \" 00:\"", "D 00:", {0, 0, 0}},
        {"line too short for characters 4 to 11", "DAB", {0, 0, 0}},
        {"non-digits", "D 00:ab:cd:ef", {0, 0, 0}},
        {"blank before digits", "D 00: 1: 2: 3", {1, 2, 3}},
        {"signs", "D 00:-1:+2:-3", {-1, 2, -3}},
        {"fractions", "D 00:.5:1.:.7", {0.5f, 1, 0.7f}},
        {"seconds above 59", "D 00:00:00:75", {0, 0, 75}},
    };
    for (const Case& c : cases) {
        const ElapsedTime t = elapsed_time(c.line);
        EXPECT_EQ(t.hours, c.time.hours) << c.what;
        EXPECT_EQ(t.minutes, c.time.minutes) << c.what;
        EXPECT_EQ(t.seconds, c.time.seconds) << c.what;
    }
}

// Seconds carry before minutes: 59:30 plus 45 seconds leaves 15 and makes 60 minutes, which then
// become an hour. A zero record still runs the carry: 130 minutes drop to 70, then to 10.
TEST(RecordRules, CarryRule) {
    struct Case {
        const char* what;
        std::vector<ElapsedTime> records;
        TimeTotals totals;
    };
    const std::vector<Case> cases = {
        {"seconds carry", {{0, 0, 40}, {0, 0, 30}}, {0, 1, 10}},
        {"seconds and minutes carry", {{0, 59, 30}, {0, 0, 45}}, {1, 0, 15}},
        {"no carry at 59", {{0, 59, 59}}, {0, 59, 59}},
        {"75 seconds stay above 59 after one subtraction", {{0, 0, 75}, {0, 0, 75}}, {0, 2, 30}},
        {"75 seconds carried over two records", {{0, 0, 75}}, {0, 1, 15}},
        {"120 seconds: one subtraction only", {{0, 0, 120}, {0, 0, 0}}, {0, 2, 0}},
        {"minutes above 59", {{1, 130, 0}, {0, 0, 0}}, {3, 10, 0}},
    };
    for (const Case& c : cases) {
        TimeTotals totals;
        for (const ElapsedTime& record : c.records) add_to_totals(totals, record);
        EXPECT_EQ(totals.hours, c.totals.hours) << c.what;
        EXPECT_EQ(totals.minutes, c.totals.minutes) << c.what;
        EXPECT_EQ(totals.seconds, c.totals.seconds) << c.what;
    }
}

TEST(RecordRules, CarryRuleKeepsSinglePrecision) {
    // Added one term at a time in single precision, 2^24 + 1 + 1 stays 2^24;
    // a wider sum would give 2^24 + 2.
    TimeTotals totals{16777216.0f, 59, 0};
    // Starting at 59 minutes forces a carry, so the hours get two separate additions of 1, each
    // lost to rounding.
    add_to_totals(totals, ElapsedTime{1, 1, 0});
    EXPECT_EQ(totals.hours, 16777216.0f);
    EXPECT_EQ(totals.minutes, 0.0f);
}

// The month goes in as given, so "05" and "5" name different logs although they share a match
// text.
TEST(RecordRules, MonthlyLogName) {
    EXPECT_EQ(monthly_log_name("05"), "TOLLOG05.LOG");
    EXPECT_EQ(monthly_log_name("5"), "TOLLOG5.LOG");
    EXPECT_EQ(monthly_log_name(""), "TOLLOG.LOG");
}

}  // namespace
}  // namespace tollog::timeacct
