#pragma once

namespace tollog::terminal {

// The main path's look at the signals that have come since the terminal
// was taken over (SignalWatch::attend): a terminating one ends the program
// (ProgramExit with 128 + the signal's number), a stop gives the terminal
// back and stops, a continue takes it over again. Costs one load when
// nothing came: long loops that do no console operation (reading a large
// file) may call it per buffer, so that a signal stops them there.
void end_if_terminated();

// True when the picture has to be painted in full (after a continue or a
// resize): a long loop that paints nothing otherwise paints then, so that
// fg shows the screen at once. One load.
bool repaint_due() noexcept;

// Blocks until `fd` has something to read (or its end, or an error), or a
// signal has come; then looks at the signals as end_if_terminated does. A
// terminating signal therefore ends a wait on a file whose writer sends
// nothing.
void wait_until_readable(int fd);

}  // namespace tollog::terminal
