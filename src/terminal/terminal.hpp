#pragma once

#include "terminal/key_source.hpp"
#include "terminal/screen_sink.hpp"

namespace tollog::terminal {

// The stand-in for the PC screen and keyboard on a Linux terminal (or, when
// standard input is not a terminal, keys read from it). Takes the terminal
// over at the first paint and gives it back on destruction.
class Terminal : public ScreenSink, public KeySource {
public:
    Terminal(int input_fd, int output_fd);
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
    int input_fd_;
    int output_fd_;
};

}  // namespace tollog::terminal
