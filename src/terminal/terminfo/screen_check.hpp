#pragma once

#include "terminal/terminfo/capabilities.hpp"

namespace tollog::terminal {

// Ends the program (ProgramExit, status 1, with one line for standard
// error) when the output is a terminal that cannot put its cursor on a
// cell, as TERM=dumb says: nothing of the screen could be shown there.
// Output to a file or a pipe gets the picture whatever TERM says.
void require_cursor_addressing(const Capabilities& capabilities, int output_fd);

}  // namespace tollog::terminal
