/*
 * Refuses a terminal without cursor addressing by throwing, before anything is drawn by the
 * caller's later steps.
 */
#include "terminal/terminfo/screen_check.hpp"

#include <unistd.h>

#include "terminal/process/program_exit.hpp"

namespace tollog::terminal {

void require_cursor_addressing(const Capabilities& capabilities, int output_fd) {
    // isatty also answers 0 for a bad descriptor, which therefore passes.
    if (capabilities.cursor_addressing || !::isatty(output_fd)) return;
    throw ProgramExit(1, "tollog: this terminal (TERM=" + capabilities.term +
                             ") cannot place its cursor to show the screen");
}

}  // namespace tollog::terminal
