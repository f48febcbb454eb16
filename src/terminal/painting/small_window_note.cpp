/*
 * Lays a notice over the last visible row of a copy of the picture, so the frame passed in stays
 * whole.
 */
#include "terminal/painting/small_window_note.hpp"

#include <string_view>

namespace tollog::terminal {

Frame with_small_window_note(const Frame& frame, const Viewport& viewport) {
    constexpr std::string_view kNote = " This program needs a window of 80x25 ";
    constexpr std::uint8_t kAttribute = make_attribute(15, 4, false);  // bright white on red
    Frame shown = frame;
    for (int column = 1; column <= viewport.columns; ++column) {
        const auto index = static_cast<std::size_t>(column - 1);
        // Columns past the note's 38 characters become blanks, so the red bar spans the whole
        // visible row.
        const char c = index < kNote.size() ? kNote[index] : ' ';
        shown.at(viewport.rows, column) = Cell{static_cast<std::uint8_t>(c), kAttribute};
    }
    return shown;
}

}  // namespace tollog::terminal
