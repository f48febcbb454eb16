#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/keys/key_decoder.hpp"
#include "terminal/keys/key_source.hpp"
#include "terminal/painting/blink.hpp"
#include "terminal/painting/paint_throttle.hpp"
#include "terminal/painting/painter.hpp"
#include "terminal/painting/screen_sink.hpp"
#include "terminal/painting/window_size.hpp"
#include "terminal/process/raw_mode.hpp"
#include "terminal/process/signal_watch.hpp"
#include "terminal/terminfo/capabilities.hpp"

namespace tollog::terminal {

// The stand-in for the PC screen and keyboard on a Linux terminal (or, when
// standard input is not a terminal, keys read from it). Takes the terminal
// over at the first paint (the keypad in transmit mode where the terminal's
// description has one) and gives it back on destruction: modes, keypad,
// cursor visible with its shape reset, colours reset, autowrap on, and the
// cursor below the picture, which stays on the screen.
//
// Keys from a pipe: the bytes are decoded as from a keyboard, terminal
// modes are left alone, and the picture still goes to the output. Every
// byte of a pipe is meant for the program, so discard_typed() keeps them.
//
// Ways out, all as ProgramExit so that the stack unwinds and every file is
// closed on the way: a terminal that cannot place its cursor, at the first
// paint and before any byte is sent (status 1); the end of a piped input
// while a key is awaited (status 1); a terminal that goes away, as a hangup
// does (129); a signal that ends the program (SignalWatch: 128 + its
// number), at the next console operation, at once from a key wait, and out
// of a write to an output nobody reads.
//
// The picture keeps to the top-left 25x80 of a larger window; a smaller one
// shows what fits and, on its last row, that the program needs 80x25. A
// stop gives the terminal back at the next console operation; a resize or
// a continue paints everything again. The terminal's suspend character
// (normally Ctrl+Z) stops the program as it would have without raw mode,
// where a shell with job control can continue it: in the foreground of
// the terminal as the terminal's own SIGTSTP, at any moment, the keys
// typed before it kept for after fg; otherwise, let through as a byte,
// when keys are read. Where nothing could continue it, it is an ordinary
// key.
//
// Blinking cells blink while a key is awaited, drawn by the program in
// their two phases (blink.hpp); the wait then wakes at each change of
// phase, and blocks with no timeout when nothing blinks. A key that ends
// the wait, a stop and every way of giving the terminal back show the
// shown phase; a busy program paints the shown phase only.
class Terminal : public ScreenSink, public KeySource {
public:
    Terminal(int input_fd, int output_fd);
    Terminal(int input_fd, int output_fd, const Capabilities& capabilities);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void changed(const Frame& frame) override;
    void flush(const Frame& frame) override;
    void bell() override;

    std::string poll() override;
    void wait() override;
    void discard_typed() override;

private:
    void take_over();
    void measure();
    void hand_over();
    void paint(const Frame& frame);
    void note_phase(const Frame& picture, BlinkPhase phase);
    void show_blinking_cells();
    void read_keys();
    void take_typed_keys();
    bool suspend();
    void send(std::string_view bytes);
    [[noreturn]] void input_ended() const;

    int input_fd_;
    int output_fd_;
    Capabilities capabilities_;
    Painter painter_;
    std::unique_ptr<SignalWatch> signals_;  // these three: null until the takeover
    std::unique_ptr<RawMode> raw_mode_;
    std::unique_ptr<Frame> shown_;  // what the terminal shows; null: unknown
    bool taken_over_ = false;
    Viewport viewport_;
    std::string restore_;  // what gives back a window of the measured size
    bool bell_due_ = false;
    PaintThrottle throttle_;
    KeyDecoder decoder_;
    bool input_closed_ = false;
    bool input_is_terminal_ = false;
    // Blinking: whether the last picture has blinking cells, since when a
    // key is awaited, and while the hidden phase is on the screen, the
    // bytes that show the cells again and the frame they leave.
    bool blinking_ = false;
    bool key_awaited_ = false;
    std::int64_t awaited_since_ = 0;
    std::string unhide_;
    std::unique_ptr<Frame> unhidden_;
};

}  // namespace tollog::terminal
