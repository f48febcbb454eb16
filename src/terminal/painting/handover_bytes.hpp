#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/painting/window_size.hpp"

namespace tollog::terminal {

// The bytes that give the screen back: the keypad as the terminal's
// description says it was (`keypad_local`, rmkx), colours, the user's
// cursor style (`cursor_style_back`; empty where the program never
// changed it), the cursor's visibility and autowrap as a shell expects
// them, and the cursor below the picture so that the prompt comes back
// under it without erasing it (row 26 of a taller window, else a line end
// on the last row).
std::string restore_bytes(std::optional<WindowSize> size, std::string_view keypad_local,
                          std::string_view cursor_style_back);

// The bytes that take the screen over, at the start and after a stop; with
// the keypad in transmit mode (`keypad_transmit`, smkx), in which the keys
// send the strings of the terminal's description.
std::string takeover_bytes(std::string_view keypad_transmit);

}  // namespace tollog::terminal
