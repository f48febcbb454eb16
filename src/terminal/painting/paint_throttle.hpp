#pragma once

#include <chrono>
#include <cstdint>

namespace tollog::terminal {

// Milliseconds on the steady clock.
std::int64_t steady_millis() noexcept;

// Decides when a busy program's changes are painted: at most about 60 times
// a second. Asked after every console operation, so it reads the clock only
// on every kCallsPerClockRead-th question.
class PaintThrottle {
public:
    static constexpr unsigned kCallsPerClockRead = 64;
    static constexpr std::int64_t kInterval = 16;  // milliseconds

    bool due() noexcept {
        if (++calls_ < kCallsPerClockRead) return false;
        calls_ = 0;
        return steady_millis() >= next_;
    }

    void painted() noexcept {
        calls_ = 0;
        next_ = steady_millis() + kInterval;
    }

private:
    unsigned calls_ = 0;
    std::int64_t next_ = 0;
};

inline std::int64_t steady_millis() noexcept {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace tollog::terminal
