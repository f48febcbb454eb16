#include "timeacct/node_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "timeacct/node_index.hpp"

namespace tollog::testing {
namespace {

using timeacct::kNodes;
using timeacct::NodeIndex;
using timeacct::NodeTexts;

struct Pair {
    const char* city;
    const char* code;
};

// The node table, slot 1 first.
const Pair kTable[kNodes] = {
    {"Atlanta", "GAATL"},       {"Boston", "MABOS"},         {"Chicago", "ILCHI"},
    {"Cleveland", "OHCLE"},     {"Colton", "CACOL"},         {"Dallas", "TXDAL"},
    {"Denver", "CODEN"},        {"Detroit", "MIDET"},        {"Glendale", "CAGLE"},
    {"Hartford", "CTHAR"},      {"Houston", "TXHOU"},        {"Kansas City", "MOKCI"},
    {"Los Angeles", "CALAN"},   {"Miami", "FLMIA"},          {"Milwaukee", "WIMIL"},
    {"Minneapolis", "MNMIN"},   {"Newark", "NJNEW"},         {"New York", "NYNYO"},
    {"Oakland", "CAOAK"},       {"Palo Alto", "CAPAL"},      {"Philadelphia", "PAPHI"},
    {"Phoenix", "AZPHO"},       {"Portland", "ORPOR"},       {"R.T.C.", "NCRTP"},
    {"Sacramento", "CASAC"},    {"Salt Lake City", "UTSLC"}, {"San Diego", "CASDI"},
    {"San Francisco", "CASFA"}, {"San Jose", "CASJO"},       {"Santa Ana", "CASAN"},
    {"Seattle", "WASEA"},       {"St. Louis", "MOSLO"},      {"Tampa", "FLTAM"},
    {"Wash DC", "DCWAS"},
};

TEST(NodeTable, LoadsTheThirtyFourPairsExactlyAndLeavesSlotZeroAlone) {
    NodeTexts cities{};
    NodeTexts codes{};
    cities[0] = "untouched";
    codes[0] = "untouched";
    // Loading again over filled arrays gives the same table: it starts at
    // pair 1 every time.
    for (int load = 1; load <= 3; ++load) {
        timeacct::load_node_table(cities, codes);
        for (int k = 1; k <= kNodes; ++k) {
            const auto slot = static_cast<std::size_t>(k);
            EXPECT_EQ(cities[slot], kTable[k - 1].city) << "load " << load << ", pair " << k;
            EXPECT_EQ(codes[slot], kTable[k - 1].code) << "load " << load << ", pair " << k;
        }
    }
    EXPECT_EQ(cities[0], "untouched");
    EXPECT_EQ(codes[0], "untouched");
}

std::string source_file(const char* path) {
    std::ifstream in(std::string(TOLLOG_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The manual page and the benchmarks' awk listing each write the table out
// again; both have to say what the program's table says.
TEST(NodeTable, TheManualPageAndTheBenchmarkListTheProgramsNodes) {
    NodeTexts cities{};
    NodeTexts codes{};
    timeacct::load_node_table(cities, codes);

    // The page's NODES section: the listing's three columns (nodes 1..12,
    // 13..24, 25..34), each city padded to 15 characters before its code,
    // three blanks between the columns.
    std::string columns;
    for (int row = 1; row <= 12; ++row) {
        std::string line;
        for (int k = row; k <= kNodes; k += 12) {
            const auto slot = static_cast<std::size_t>(k);
            std::string city = cities[slot];
            city.resize(std::max<std::size_t>(city.size(), 15), ' ');
            line += (line.empty() ? "" : "   ") + city + codes[slot];
        }
        columns += line + "\n";
    }
    const std::string page = source_file("docs/tollog.1.in");
    const std::size_t section = page.find("\n.SH NODES\n");
    ASSERT_NE(section, std::string::npos) << "docs/tollog.1.in has no NODES section";
    const std::size_t start = page.find(".EX\n", section);
    const std::size_t end = page.find(".EE\n", section);
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos && start < end);
    EXPECT_EQ(page.substr(start + 4, end - start - 4), columns) << "the NODES section of docs/tollog.1.in";

    // The awk listing's table: city and code after each other, in slot
    // order, comma-separated in the strings of its split().
    std::string pairs;
    for (int k = 1; k <= kNodes; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        pairs += (k == 1 ? "" : ",") + cities[slot] + "," + codes[slot];
    }
    const std::string awk = source_file("bench/awk/listing.awk");
    const std::size_t split = awk.find("split(");
    const std::size_t split_end = awk.find(", t, \",\")", split);
    ASSERT_TRUE(split != std::string::npos && split_end != std::string::npos)
        << "bench/awk/listing.awk has no split() of the table";
    std::string listed;
    const std::string call = awk.substr(split, split_end - split);
    const std::regex quoted("\"([^\"]*)\"");
    for (auto m = std::sregex_iterator(call.begin(), call.end(), quoted); m != std::sregex_iterator(); ++m)
        listed += (*m)[1].str();
    EXPECT_EQ(listed, pairs) << "the table of bench/awk/listing.awk";
}

// What the index must answer: the first slot from 1 up whose code is equal
// byte for byte, length included.
int first_equal_slot(const NodeTexts& codes, const std::string& code) {
    for (int k = 1; k <= kNodes; ++k) {
        if (codes[static_cast<std::size_t>(k)] == code) return k;
    }
    return 0;
}

// Each code of the table and codes one step away from it: cut short, one
// byte more, one byte in the other letter case, one byte changed.
std::vector<std::string> codes_near(const NodeTexts& codes) {
    std::vector<std::string> near{"", "D", "GA", "     ", std::string(5, '\0')};
    for (int k = 1; k <= kNodes; ++k) {
        const std::string& code = codes[static_cast<std::size_t>(k)];
        near.push_back(code);
        for (std::size_t n = 0; n < code.size(); ++n) near.push_back(code.substr(0, n));
        near.push_back(code + "X");
        near.push_back(code + '\0');
        if (!code.empty()) near.push_back(std::string(1, '\0') + code.substr(1));
        for (std::size_t i = 0; i < code.size(); ++i) {
            std::string other = code;
            other[i] = static_cast<char>(other[i] ^ 0x20);
            near.push_back(other);
            other[i] = static_cast<char>(code[i] + 1);
            near.push_back(other);
        }
    }
    return near;
}

TEST(NodeIndex, FindsWhatASearchFromSlotOneFinds) {
    NodeTexts cities{};
    NodeTexts codes{};
    timeacct::load_node_table(cities, codes);

    // The loaded table, and tables where codes repeat, are short or empty:
    // the first equal slot wins.
    NodeTexts repeated = codes;
    repeated[30] = repeated[3];
    repeated[34] = repeated[20];
    repeated[12] = "GA";
    repeated[13] = "";
    repeated[14] = "GA";
    repeated[2] = std::string("CA\0AL", 5);

    for (const NodeTexts* table : {&codes, &repeated}) {
        const NodeIndex index(*table);
        for (const std::string& code : codes_near(*table)) {
            EXPECT_EQ(index.find(code), first_equal_slot(*table, code))
                << "code \"" << code << "\" (" << code.size() << " bytes)";
        }
    }
}

}  // namespace
}  // namespace tollog::testing
