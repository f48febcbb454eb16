// Placeholder: keys are read byte by byte, nothing is painted.
#include "terminal/terminal.hpp"

#include <poll.h>
#include <unistd.h>

#include "terminal/program_exit.hpp"

namespace tollog::terminal {

Terminal::Terminal(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {}
Terminal::~Terminal() = default;
void Terminal::changed(const Frame&) {}
void Terminal::flush(const Frame&) {}
void Terminal::bell() {}

std::string Terminal::poll() {
    pollfd p{input_fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return {};
    char c;
    ssize_t n = ::read(input_fd_, &c, 1);
    if (n <= 0) throw ProgramExit(1, "tollog: the keyboard input has ended");
    return std::string(1, c);
}

void Terminal::wait() {
    pollfd p{input_fd_, POLLIN, 0};
    ::poll(&p, 1, -1);
}

void Terminal::discard_typed() {}

}  // namespace tollog::terminal
