/*
 * Turns a noted terminating signal into a ProgramExit: SIGTERM, 15, leaves with status 143.
 */
#include "terminal/termination_check.hpp"

#include "terminal/program_exit.hpp"
#include "terminal/signal_watch.hpp"

namespace tollog::terminal {

void end_if_terminated() {
    if (const int signal = SignalWatch::termination()) throw ProgramExit(128 + signal);
}

}  // namespace tollog::terminal
