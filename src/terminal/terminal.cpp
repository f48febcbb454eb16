#include "terminal/terminal.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "terminal/keys/suspend_key.hpp"
#include "terminal/painting/control_sequences.hpp"
#include "terminal/painting/handover_bytes.hpp"
#include "terminal/painting/viewport.hpp"
#include "terminal/process/job_control.hpp"
#include "terminal/process/program_exit.hpp"
#include "terminal/process/termination_check.hpp"

namespace tollog::terminal {
namespace {

constexpr int kHangupStatus = 128 + 1;

// Writes everything, waiting while the output is full. False when the
// output has gone. A terminating signal ends the wait (ProgramExit): an
// output nobody reads does not keep the program.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            // The wake-up pipe too: a signal that came between the write
            // and the poll still ends the wait.
            pollfd watched[2] = {{fd, POLLOUT, 0}, {SignalWatch::active_wake_fd(), POLLIN, 0}};
            ::poll(watched, 2, -1);
            if (watched[1].revents & POLLIN) SignalWatch::drain();
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
        // Not the whole look at the signals: a stop here would give the
        // terminal back in the middle of a sequence.
        if (const int signal = SignalWatch::termination()) throw ProgramExit(128 + signal);
    }
    return true;
}

// Ends the program (status 1, with one line for standard error) when the
// output is a terminal that cannot put its cursor on a cell, as TERM=dumb
// says: nothing of the screen could be shown there. Output to a file or a
// pipe gets the picture whatever TERM says.
void require_cursor_addressing(const Capabilities& capabilities, int output_fd) {
    if (capabilities.cursor_addressing || !::isatty(output_fd)) return;
    throw ProgramExit(1, "tollog: this terminal (TERM=" + capabilities.term +
                             ") cannot place its cursor to show the screen");
}

// The picture as a too small window shows it: the last visible row says
// that the program needs 80x25 (as much of it as fits), over the cells that
// would be there.
Frame with_small_window_note(const Frame& frame, const Viewport& viewport) {
    constexpr std::string_view kNote = " This program needs a window of 80x25 ";
    constexpr std::uint8_t kAttribute = make_attribute(15, 4, false);  // bright white on red
    Frame shown = frame;
    for (int column = 1; column <= viewport.columns; ++column) {
        const auto index = static_cast<std::size_t>(column - 1);
        const char c = index < kNote.size() ? kNote[index] : ' ';
        shown.at(viewport.rows, column) = Cell{static_cast<std::uint8_t>(c), kAttribute};
    }
    return shown;
}

[[noreturn]] void terminal_gone() { throw ProgramExit(kHangupStatus, "tollog: the terminal has gone away"); }

}  // namespace

Terminal::Terminal(int input_fd, int output_fd)
    : Terminal(input_fd, output_fd, capabilities_from_environment()) {}

Terminal::Terminal(int input_fd, int output_fd, const Capabilities& capabilities)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      capabilities_(capabilities),
      painter_(capabilities),
      decoder_(KeyMap(capabilities.keys)) {}

Terminal::~Terminal() {
    if (!taken_over_) return;
    SignalWatch::give_back();
    raw_mode_.reset();
    signals_.reset();
}

void Terminal::take_over() {
    require_cursor_addressing(capabilities_, output_fd_);
    taken_over_ = true;
    // The handlers first, so that no signal finds the modes changed and
    // nobody to give them back.
    signals_ = std::make_unique<SignalWatch>();
    // A job of a shell, in the foreground of its terminal: the terminal
    // itself turns the suspend character into SIGTSTP, which stops the
    // program at any moment (a long scan, a wait for a FIFO's writer), not
    // only when it reads keys. The keys typed before it are taken before
    // the terminal goes to the shell, and read after fg in their order.
    const bool foreground_job =
        ::isatty(input_fd_) && ::tcgetpgrp(input_fd_) == ::getpgrp() && job_control_present();
    raw_mode_ = std::make_unique<RawMode>(input_fd_, foreground_job);
    input_is_terminal_ = raw_mode_->active();
    if (raw_mode_->suspends_by_signal())
        SignalWatch::before_stop([this] { take_typed_keys(); });
    else if (input_is_terminal_)
        decoder_.set_suspend_character(suspend_character(raw_mode_->saved()));
    measure();
    send(takeover_bytes(capabilities_.keypad_transmit));
}

// The window's size, the part of it the picture uses, and what giving the
// terminal back has to do in a window of that size. The next paint is full.
void Terminal::measure() {
    const auto size = window_size(output_fd_);
    viewport_ = viewport_for(size);
    shown_.reset();
    unhide_.clear();
    restore_ = restore_bytes(size, capabilities_.keypad_local, capabilities_.cursor_style_back);
    hand_over();
}

// What a stop, a signal or the end gives the terminal back with: the
// blinking cells shown first when the hidden phase is on the screen (unless
// that cannot be kept whole; it always fits a picture of this program).
void Terminal::hand_over() {
    std::string restore = unhide_ + restore_;
    if (restore.size() > SignalWatch::kMaxHandoverBytes) restore = restore_;
    const std::string resume = takeover_bytes(capabilities_.keypad_transmit);
    TerminalHandover handover;
    handover.output_fd = output_fd_;
    handover.restore = restore;
    handover.resume = resume;
    if (input_is_terminal_) {
        handover.tty_fd = input_fd_;
        handover.saved = raw_mode_->saved();
        handover.raw = raw_mode_->raw();
    }
    signals_->set_handover(handover);
}

void Terminal::changed(const Frame& frame) {
    if (!taken_over_) take_over();
    end_if_terminated();
    if (throttle_.due()) paint(frame);
}

void Terminal::flush(const Frame& frame) {
    if (!taken_over_) take_over();
    end_if_terminated();
    paint(frame);
}

void Terminal::bell() { bell_due_ = true; }

void Terminal::paint(const Frame& frame) {
    if (SignalWatch::take_repaint()) measure();
    // A window too small for the picture also shows why.
    std::unique_ptr<Frame> noted;
    if (too_small(viewport_)) noted = std::make_unique<Frame>(with_small_window_note(frame, viewport_));
    const Frame& picture = noted ? *noted : frame;

    blinking_ = holds_blinking(picture);
    const BlinkPhase phase =
        key_awaited_ && blinking_ ? blink_phase_at(steady_millis() - awaited_since_) : BlinkPhase::Shown;
    const Frame drawn = drawn_in_phase(picture, phase);
    std::string bytes = painter_.paint(shown_.get(), drawn, viewport_);
    if (bell_due_) bytes += sequence::kBell;
    bell_due_ = false;
    throttle_.painted();
    if (bytes.empty()) return;
    send(bytes);
    if (!shown_) shown_ = std::make_unique<Frame>();
    *shown_ = drawn;
    note_phase(picture, phase);
}

// Keeps the way back from the hidden phase ready, for the key that ends
// the wait and for the handover.
void Terminal::note_phase(const Frame& picture, BlinkPhase phase) {
    if (phase == BlinkPhase::Hidden) {
        unhidden_ = std::make_unique<Frame>(drawn_in_phase(picture, BlinkPhase::Shown));
        unhide_ = painter_.paint(shown_.get(), *unhidden_, viewport_);
        hand_over();
    } else if (!unhide_.empty()) {
        unhide_.clear();
        hand_over();
    }
}

void Terminal::show_blinking_cells() {
    if (unhide_.empty()) return;
    send(unhide_);
    *shown_ = *unhidden_;
    unhide_.clear();
    hand_over();
}

void Terminal::send(std::string_view bytes) {
    if (!write_all(output_fd_, bytes)) terminal_gone();
}

std::string Terminal::poll() {
    end_if_terminated();
    for (;;) {
        if (!decoder_.has_key()) {
            read_keys();
            decoder_.tick(steady_millis());
        }
        if (!decoder_.has_key()) return {};
        std::string key = decoder_.take();
        if (key == KeyDecoder::kSuspend) {
            if (suspend()) continue;
            // Nobody could continue a stop: the character is a key as any
            // other.
            key = std::string(1, static_cast<char>(*decoder_.suspend_character()));
        }
        // The wait is over: whatever blinks is shown until the next one.
        key_awaited_ = false;
        show_blinking_cells();
        return key;
    }
}

// The suspend character: the stop a SIGTSTP makes, given the terminal
// back, continued and repainted by the same path, but of the whole process
// group, as the terminal would stop it (a script that started the program
// stops with it). False when the process group has no job control.
bool Terminal::suspend() {
    if (!job_control_present()) return false;
    SignalWatch::request_group_stop();
    end_if_terminated();
    return true;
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
        // End of file, or EIO from a terminal that has been closed.
        input_closed_ = true;
        decoder_.finish();
    }
}

// Everything the keyboard has queued, into the decoder (which keeps the
// keys for the polls to come).
void Terminal::take_typed_keys() {
    constexpr int kMostReads = 64;  // 256 KiB: more than anyone types ahead
    for (int reads = 0; reads < kMostReads && !input_closed_; ++reads) {
        pollfd p{input_fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return;
        read_keys();
    }
}

void Terminal::wait() {
    if (decoder_.has_key()) return;
    end_if_terminated();
    // A resize or a continue: the caller's next poll paints first.
    if (SignalWatch::repaint_pending()) return;
    if (input_closed_) input_ended();
    const std::int64_t now = steady_millis();
    if (!key_awaited_) {
        key_awaited_ = true;
        awaited_since_ = now;
    }
    // No timeout unless something is due: the next phase of blinking cells
    // (the caller's next poll paints it), the end of a key's bytes.
    std::int64_t due = -1;
    if (blinking_) due = until_blink_change(now - awaited_since_);
    if (const auto deadline = decoder_.deadline()) {
        const std::int64_t left = std::clamp<std::int64_t>(*deadline - now + 1, 0, 1000);
        due = due < 0 ? left : std::min(due, left);
    }
    const int timeout = static_cast<int>(due);
    pollfd watched[2] = {{input_fd_, POLLIN, 0}, {signals_ ? signals_->wake_fd() : -1, POLLIN, 0}};
    ::poll(watched, 2, timeout);
    if (watched[1].revents & POLLIN) SignalWatch::drain();
    end_if_terminated();
}

void Terminal::input_ended() const {
    if (input_is_terminal_) terminal_gone();
    throw ProgramExit(1, "tollog: the keyboard input has ended");
}

void Terminal::discard_typed() {
    if (!input_is_terminal_) return;
    decoder_.clear();
    ::tcflush(input_fd_, TCIFLUSH);
}

}  // namespace tollog::terminal
