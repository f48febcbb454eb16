#include "timeacct/node_table.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace tollog::timeacct {
namespace {

// The table of city nodes, each pair's city name before its node code, in
// four groups of comma-separated values: pairs 1..8, 9..16, 17..24, 25..34.
// The groups are only how the table is written down; the listing's three
// columns (nodes 1..12, 13..24, 25..34) are its own.
constexpr std::array<std::string_view, 4> kNodeTable = {
    "Atlanta, GAATL, Boston, MABOS, Chicago, ILCHI, Cleveland, OHCLE,\n"
    "\tColton, CACOL, Dallas, TXDAL, Denver, CODEN, Detroit, MIDET",

    "Glendale, CAGLE, Hartford, CTHAR, Houston, TXHOU, Kansas City, MOKCI,\n"
    "\tLos Angeles, CALAN, Miami, FLMIA, Milwaukee, WIMIL, Minneapolis, MNMIN",

    "Newark, NJNEW, New York, NYNYO, Oakland, CAOAK, Palo Alto, CAPAL,\n"
    "\tPhiladelphia, PAPHI, Phoenix, AZPHO, Portland, ORPOR, R.T.C., NCRTP",

    "Sacramento, CASAC, Salt Lake City, UTSLC, San Diego, CASDI,\n"
    "\tSan Francisco, CASFA, San Jose, CASJO, Santa Ana, CASAN,\n"
    "\tSeattle, WASEA, St. Louis, MOSLO, Tampa, FLTAM, Wash DC, DCWAS",
};

// Reads the comma-separated values of the table one after the other, across
// the groups. A value is its text up to the next comma (or the end of its
// group) without the blanks, tabs and line feeds in front of it and the
// blanks behind it; letter case, inner blanks and dots stay.
class TableReader {
public:
    std::string_view next() {
        if (group_done_) {
            rest_ = kNodeTable[group_++];
            group_done_ = false;
        }
        const std::size_t comma = rest_.find(',');
        std::string_view value = rest_.substr(0, comma);
        if (comma == std::string_view::npos) {
            group_done_ = true;
        } else {
            rest_.remove_prefix(comma + 1);
        }
        value.remove_prefix(std::min(value.find_first_not_of(" \t\n"), value.size()));
        value.remove_suffix(value.size() - (value.find_last_not_of(' ') + 1));
        return value;
    }

private:
    std::size_t group_ = 0;
    std::string_view rest_;
    bool group_done_ = true;
};

}  // namespace

void load_node_table(NodeTexts& city_names, NodeTexts& node_codes) {
    TableReader table;
    for (int k = 1; k <= kNodes; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        city_names[slot] = table.next();
        node_codes[slot] = table.next();
    }
}

}  // namespace tollog::timeacct
