#pragma once

namespace tollog::screenkit {

// The 16 colours of the PC text screen, as set colours and the screen
// routines take them. A background of 8..15 shows as its dark form.
namespace colour {
inline constexpr float black = 0;
inline constexpr float blue = 1;
inline constexpr float green = 2;
inline constexpr float cyan = 3;
inline constexpr float red = 4;
inline constexpr float magenta = 5;
inline constexpr float brown = 6;
inline constexpr float white = 7;
inline constexpr float dark_grey = 8;
inline constexpr float bright_blue = 9;
inline constexpr float bright_green = 10;
inline constexpr float bright_cyan = 11;
inline constexpr float bright_red = 12;
inline constexpr float bright_magenta = 13;
inline constexpr float yellow = 14;  // bright brown
inline constexpr float bright_white = 15;

// Added to a foreground: the text blinks.
inline constexpr float blink = 16;
}  // namespace colour

// A foreground and a background, as one screen element uses them.
struct Colours {
    float foreground;
    float background;
};

}  // namespace tollog::screenkit
