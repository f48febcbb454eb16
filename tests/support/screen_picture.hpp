#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "terminal/painting/frame.hpp"

namespace tollog::testing {

// Rows top..bottom, columns left..right of the screen as it looks: one line
// per row, each ended by '\n', trailing blanks cut. The box drawing, block
// and shade characters show as their Unicode forms, code 0 as "␀" and any
// other code outside 32..126 as "¤", so that a test can write the screen it
// expects as a picture and a failure shows both pictures.
std::string drawing(const terminal::Frame& frame, int top, int left, int bottom, int right);
std::string drawing(const terminal::Frame& frame);  // the whole screen

// One legend entry: the letter that stands for cells in colours fg on bg.
struct Colour {
    char letter;
    int foreground;
    int background;
};

// The same region with one letter per cell for its colours, from the
// legend; '?' stands for colours the legend does not name.
std::string colours(const terminal::Frame& frame, std::initializer_list<Colour> legend, int top, int left,
                    int bottom, int right);

// Lines joined into a picture, each ended by '\n'.
std::string lines(std::initializer_list<std::string_view> rows);

}  // namespace tollog::testing
