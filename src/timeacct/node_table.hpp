#pragma once

#include "timeacct/node_texts.hpp"

namespace tollog::timeacct {

// Puts the 34 city nodes of the service into slots 1..34: the city name of
// pair k into city_names[k], its node code into node_codes[k]. The load
// starts at the first pair on every call, so the arrays always hold the
// whole table however often it has been loaded; slot 0 is left alone.
void load_node_table(NodeTexts& city_names, NodeTexts& node_codes);

}  // namespace tollog::timeacct
