/*
 * Reads cells of a frame as strings and attribute bytes for tests to compare. row() and picture()
 * build on cells(), which copies character codes as raw bytes without translation.
 */
#include "support/screen_text.hpp"

namespace tollog::testing {

std::string row(const terminal::Frame& frame, int r) { return cells(frame, r, 1, terminal::kColumns); }

std::string cells(const terminal::Frame& frame, int r, int first, int last) {
    std::string text;
    for (int c = first; c <= last; ++c) text.push_back(static_cast<char>(frame.at(r, c).code));
    return text;
}

unsigned attribute(const terminal::Frame& frame, int r, int c) { return frame.at(r, c).attribute; }

unsigned attribute_of(const screenkit::Colours& colours) {
    return attribute_of(static_cast<int>(colours.foreground), static_cast<int>(colours.background));
}

unsigned attribute_of(int fg, int bg) {
    // Foregrounds of 16 and above set the blink bit 0x80: foreground 30 on background 1 gives 0x80
    // | 0x10 | 14 = 0x9E.
    return static_cast<unsigned>((fg >= 16 ? 0x80 : 0) | ((bg & 7) << 4) | (fg & 15));
}

std::string picture(const terminal::Frame& frame) {
    std::string text;
    for (int r = 1; r <= terminal::kRows; ++r) {
        std::string line = row(frame, r);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace tollog::testing
