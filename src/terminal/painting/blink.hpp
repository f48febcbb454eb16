#pragma once

#include <cstdint>

#include "terminal/painting/frame.hpp"

namespace tollog::terminal {

// Blinking text as the PC's colour adapter shows it: a cell whose attribute
// has the blink bit shows its character for 16 fields of the 59.92 Hz
// display and, for the next 16, only its background. Terminals differ in
// whether and how fast they blink text, so the program draws both phases
// itself while it waits for a key, and never asks a terminal to blink.
enum class BlinkPhase : std::uint8_t { Shown, Hidden };

// 16 fields at 59.92 Hz: 267.0 ms.
inline constexpr std::int64_t kBlinkPhaseMillis = 267;

// The phase `elapsed` milliseconds after blinking began: shown first.
constexpr BlinkPhase blink_phase_at(std::int64_t elapsed) noexcept {
    if (elapsed < 0) return BlinkPhase::Shown;
    return (elapsed / kBlinkPhaseMillis) % 2 == 0 ? BlinkPhase::Shown : BlinkPhase::Hidden;
}

// Milliseconds from `elapsed` to the next change of phase: 1..267.
constexpr std::int64_t until_blink_change(std::int64_t elapsed) noexcept {
    if (elapsed < 0) return kBlinkPhaseMillis - elapsed;
    return kBlinkPhaseMillis - elapsed % kBlinkPhaseMillis;
}

// True when a cell of the frame blinks.
bool holds_blinking(const Frame& frame) noexcept;

// The frame as a terminal is to show it in a phase: no cell keeps the blink
// bit, and in the hidden phase every blinking cell is a blank in its
// colours, so only its background shows.
Frame drawn_in_phase(const Frame& frame, BlinkPhase phase) noexcept;

}  // namespace tollog::terminal
