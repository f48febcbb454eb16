#pragma once

#include <string>

#include "screenkit/console.hpp"

namespace tollog::screenkit {

// Reads one typed entry: "? " at the cursor, the entry typed and edited
// with echo up to Enter, then parsed as one item. An entry the parsing
// refuses is asked for again after "Redo from start". Ctrl+C (or
// Ctrl+Break) while typing ends the program.
std::string console_input(Console& console);

}  // namespace tollog::screenkit
