#pragma once

#include "screenkit/console.hpp"

namespace tollog::screenkit {

// The two routines that end a piece of work.

// The prompt blinks in bright white on red.
inline constexpr Colours kKeyWaitPromptColours{colour::bright_white + colour::blink, colour::red};

// "Press Any Key to Continue", blinking, from column 27 of the given row;
// then one key is waited for and thrown away. A key typed beforehand ends
// the wait at once.
void key_wait_prompt(Console& console, float row);

// The red notice shown after any failure, the same whatever failed, then
// the key-wait prompt on its bottom row.
void error_notice(Console& console);

}  // namespace tollog::screenkit
