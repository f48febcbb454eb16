#pragma once

#include <string>

#include "screenkit/colours.hpp"
#include "terminal/painting/frame.hpp"

namespace tollog::testing {

// Row r of the screen as text (codes kept as bytes).
std::string row(const terminal::Frame& frame, int r);

// Columns first..last of row r.
std::string cells(const terminal::Frame& frame, int r, int first, int last);

// The attribute byte of one cell.
unsigned attribute(const terminal::Frame& frame, int r, int c);

// The attribute byte that colours fg on bg give.
unsigned attribute_of(int fg, int bg);
unsigned attribute_of(const screenkit::Colours& colours);

// The whole screen, one line per row, trailing blanks cut: for failure output.
std::string picture(const terminal::Frame& frame);

}  // namespace tollog::testing
