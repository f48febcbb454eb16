#pragma once

namespace tollog::terminal {

// Ends the program (ProgramExit with 128 + the signal's number) when a
// SIGTERM, SIGHUP, SIGINT or SIGQUIT has come since the terminal was taken
// over. Costs one load: long loops that do no console operation (reading a
// large file) may call it per line, so that a signal stops them there and
// the files keep what was written so far.
void end_if_terminated();

}  // namespace tollog::terminal
