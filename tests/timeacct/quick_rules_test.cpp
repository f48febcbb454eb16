// Each quick form held to the plain rule it stands in for: the field found
// at its usual place and read as one word, and the carry without branches,
// on tables of cases and on random input.
#include "timeacct/quick_rules.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {
namespace {

bool same(const ElapsedTime& a, const ElapsedTime& b) {
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds;
}
bool same(const TimeTotals& a, const TimeTotals& b) {
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds;
}

// Disconnect lines of every shape the field rules tell apart.
std::vector<std::string> disconnect_lines() {
    std::vector<std::string> lines = {"",
                                      "D",
                                      "D CAPAL 00:01:02:03 Disconnect",
                                      "D CAPAL 00:01:02:0",
                                      "D CAPAL 00:",
                                      "D 00:00:00:00 00:11:22:33",
                                      "D CAPAL 12:34:56",
                                      "D XY",
                                      "D CAPAL 00:1a:2b:3c",
                                      "D CAPAL 00: 1: 2: 3",
                                      "D CAPAL 00:.5:-1:+2",
                                      "D CAPAL 00:99:99:99",
                                      "D CAPAL x00:01:02:03 00:04:05:06",
                                      "D CAPAL 0 00:12:34:56"};
    // A marker at 7 after an earlier one at 0 to 3, after a '0' alone, and
    // at the end of a line.
    for (const char* line : {" 00:APA 00:01:02:03", "D 00:AP 00:01:02:03", "DX 00:P 00:01:02:03",
                             "DXY 00: 00:01:02:03", "D0CAPAL 00:01:02:03", "D CAPAL 00:1"})
        lines.emplace_back(line);
    std::mt19937 random(13);
    const std::string alphabet = " 0:123459D.-x";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    for (int i = 0; i < 5000; ++i) {
        std::string line = "D";
        for (std::size_t n = length(random); n > 0; --n) line += alphabet[pick(random)];
        lines.push_back(line);
    }
    return lines;
}

TEST(QuickRules, TheFieldScanFindsAndReadsWhatTheRuleDoes) {
    for (const std::string& line : disconnect_lines()) {
        const std::string_view field = elapsed_time_field(line);
        ASSERT_EQ(quick::elapsed_time_field(line), field) << line;
        ASSERT_TRUE(same(quick::elapsed_time_of_field(field), elapsed_time_of_field(field))) << line;
    }
}

// Random records, usual and not, added with and without branches.
TEST(QuickRules, TheCarryWithoutBranchesAddsAsTheRuleDoes) {
    std::mt19937 random(59);
    std::uniform_int_distribution<int> part(-5, 130);
    std::uniform_int_distribution<int> tenths(0, 9);
    for (int round = 0; round < 200; ++round) {
        TimeTotals plain;
        TimeTotals quick;
        for (int i = 0; i < 200; ++i) {
            const auto value = [&] {
                const float v = static_cast<float>(part(random));
                return round % 3 == 0 ? v + static_cast<float>(tenths(random)) / 10 : v;
            };
            const ElapsedTime record{value(), value(), value()};
            add_to_totals(plain, record);
            quick::add_to_totals(quick, record);
            ASSERT_TRUE(same(plain, quick)) << "round " << round << ", record " << i;
        }
    }
}

}  // namespace
}  // namespace tollog::timeacct
