#include "timeacct/node_table.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace tollog::timeacct {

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

// The table's values are read one after the other, across the groups, a
// city name then its node code. A value is its text up to the next comma
// (or the end of its group) without the blanks, tabs and line feeds in
// front of it and the blanks behind it; letter case, inner blanks and dots
// stay.
void load_node_table(NodeTexts& city_names, NodeTexts& node_codes) {
    std::size_t value = 0;
    for (std::string_view rest : kNodeTable) {
        for (bool more = true; more;) {
            const std::size_t comma = rest.find(',');
            more = comma != std::string_view::npos;
            std::string_view text = rest.substr(0, comma);
            rest.remove_prefix(more ? comma + 1 : rest.size());
            text.remove_prefix(std::min(text.find_first_not_of(" \t\n"), text.size()));
            text.remove_suffix(text.size() - (text.find_last_not_of(' ') + 1));
            (value % 2 == 0 ? city_names : node_codes)[value / 2 + 1] = text;
            ++value;
        }
    }
}

}  // namespace tollog::timeacct
