#pragma once

#include <functional>
#include <string>

#include "screenkit/console.hpp"

namespace tollog::screenkit {

// Waits the short moment between "Hit any key to return to system" and
// the last emptying of the keyboard, so that keys still coming from the
// break are thrown away rather than taken as the answer.
using BreakPause = std::function<void()>;
void pause_after_break();  // half a second

// Reads one typed entry: "? " at the cursor (printed like any text, in the
// current colours), the entry typed and edited with echo up to Enter, a line
// end, then the entry parsed as one item (see parse_entry). An entry the
// parsing refuses makes one more line end, "Redo from start" and a line end,
// and is asked for again from the row the cursor has reached. Enter alone
// gives the empty text.
//
// While typing, the visible cursor is an underline (overwrite) or a half
// block (insert mode); it is hidden again when the entry ends. The echo of
// an entry longer than the rest of its row runs on into the rows below; see
// EntryEcho for how it wraps and scrolls.
//
// Ctrl+C (Ctrl+Break comes as the same character) while typing ends the
// program: the keyboard is emptied, "*Break*" is printed at the cursor, a
// line end and "Hit any key to return to system" follow, then the pause, the
// keyboard emptied again, one key, one more line end, and ProgramExit with
// status 0.
std::string console_input(Console& console, const BreakPause& pause = pause_after_break);

}  // namespace tollog::screenkit
