#include "terminal/terminal.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "terminal/control_sequences.hpp"
#include "terminal/program_exit.hpp"
#include "terminal/window_size.hpp"

namespace tollog::terminal {
namespace {

constexpr int kHangupStatus = 128 + 1;

// Writes everything, waiting while the output is full. False when the
// output has gone.
bool write_all(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

Terminal::Terminal(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd), painter_(capabilities_) {}

Terminal::~Terminal() {
    if (!taken_over_) return;
    write_all(output_fd_, restore_);
    raw_mode_.reset();
}

void Terminal::take_over() {
    taken_over_ = true;
    raw_mode_ = std::make_unique<RawMode>(input_fd_);
    input_is_terminal_ = raw_mode_->active();
    const auto size = window_size(output_fd_);
    viewport_ = viewport_for(size);

    // The shell prompt comes back below the picture: on row 26 of a taller
    // window, else after a line end on the last row.
    restore_ = std::string(sequence::kAttributesReset) + std::string(sequence::kCursorShapeReset) +
               std::string(sequence::kCursorVisible) + std::string(sequence::kAutowrapOn);
    if (size && size->rows > kRows)
        restore_ += sequence::cursor_to(kRows + 1, 1);
    else
        restore_ += sequence::cursor_to(viewport_.rows, 1) + "\r\n";

    send(sequence::kAutowrapOff);
}

void Terminal::changed(const Frame& frame) {
    if (!taken_over_) take_over();
    if (throttle_.due()) paint(frame);
}

void Terminal::flush(const Frame& frame) {
    if (!taken_over_) take_over();
    paint(frame);
}

void Terminal::bell() { bell_due_ = true; }

void Terminal::paint(const Frame& frame) {
    std::string bytes = painter_.paint(shown_.get(), frame, viewport_);
    if (bell_due_) bytes += sequence::kBell;
    bell_due_ = false;
    throttle_.painted();
    if (bytes.empty()) return;
    send(bytes);
    if (!shown_) shown_ = std::make_unique<Frame>();
    *shown_ = frame;
}

void Terminal::send(std::string_view bytes) {
    if (!write_all(output_fd_, bytes)) throw ProgramExit(kHangupStatus, "tollog: the terminal has gone away");
}

std::string Terminal::poll() {
    if (!decoder_.has_key()) {
        read_keys();
        decoder_.tick(steady_millis());
    }
    return decoder_.has_key() ? decoder_.take() : std::string{};
}

void Terminal::read_keys() {
    if (input_closed_) return;
    pollfd p{input_fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return;
    char buffer[4096];
    const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
    if (n > 0) {
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), steady_millis());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        input_closed_ = true;
        decoder_.finish();
    }
}

void Terminal::wait() {
    if (decoder_.has_key()) return;
    if (input_closed_) input_ended();
    int timeout = -1;
    if (const auto deadline = decoder_.deadline())
        timeout = static_cast<int>(std::clamp<std::int64_t>(*deadline - steady_millis() + 1, 0, 1000));
    pollfd p{input_fd_, POLLIN, 0};
    ::poll(&p, 1, timeout);
}

void Terminal::input_ended() const {
    if (input_is_terminal_) throw ProgramExit(kHangupStatus, "tollog: the terminal has gone away");
    throw ProgramExit(1, "tollog: the keyboard input has ended");
}

void Terminal::discard_typed() {
    if (!input_is_terminal_) return;
    decoder_.clear();
    ::tcflush(input_fd_, TCIFLUSH);
}

}  // namespace tollog::terminal
