#pragma once

namespace tollog::terminal {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that nothing the program opens later takes one of their numbers (the
// wake-up pipe read as the keyboard, the screen written into a file). A
// closed standard input then reads as a keyboard whose input has ended.
// Called first thing in main().
void open_closed_standard_descriptors() noexcept;

}  // namespace tollog::terminal
