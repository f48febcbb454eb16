#include "timeacct/node_table.hpp"

#include <gtest/gtest.h>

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
