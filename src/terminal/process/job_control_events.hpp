#pragma once

namespace tollog::terminal::job_control {

// What the stop and continue signals leave for the main path: bits of one
// word that each handler changes in a single step. They keep the kernel's
// own rule for pending signals, so that the order of the signals decides
// and not when the main path looks: a continue cancels a stop that came
// before it, and a stop that comes after a continue stands.
inline constexpr int kStop = 1;
inline constexpr int kContinue = 2;

constexpr int after_stop(int pending) noexcept { return pending | kStop; }
constexpr int after_continue(int pending) noexcept { return (pending & ~kStop) | kContinue; }

// Once the process has been stopped and continued: the continue that ended
// the stop is answered by taking the terminal again, which follows anyway;
// a stop noted after it still stands.
constexpr int after_stopping(int pending) noexcept { return pending & ~kContinue; }

// Whether what is pending stops the process.
constexpr bool stops(int pending) noexcept { return (pending & kStop) != 0; }

}  // namespace tollog::terminal::job_control
