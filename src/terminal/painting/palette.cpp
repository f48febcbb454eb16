#include "terminal/painting/palette.hpp"

#include <array>

namespace tollog::terminal {
namespace {

// ANSI orders the primaries red, green, blue by bit value; the PC blue,
// green, red. So PC 1 blue is ANSI 4, 3 cyan is 6, 4 red is 1, 6 brown is 3.
// Brown is the PC's dark yellow with its green halved, not a yellow.
// clang-format off
constexpr std::array<PcColour, 16> kPalette = {{
    {0, 0x000000}, {4, 0x0000AA}, {2, 0x00AA00}, {6, 0x00AAAA},
    {1, 0xAA0000}, {5, 0xAA00AA}, {3, 0xAA5500}, {7, 0xAAAAAA},
    {8, 0x555555}, {12, 0x5555FF}, {10, 0x55FF55}, {14, 0x55FFFF},
    {9, 0xFF5555}, {13, 0xFF55FF}, {11, 0xFFFF55}, {15, 0xFFFFFF},
}};
// clang-format on

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

std::uint32_t palette_256_rgb(int entry) {
    if (entry >= 232) {
        const auto grey = static_cast<std::uint32_t>(8 + 10 * (entry - 232));
        return grey << 16 | grey << 8 | grey;
    }
    const int cube = entry - 16;
    auto level = [](int i) { return static_cast<std::uint32_t>(kCubeLevels[static_cast<std::size_t>(i)]); };
    return level(cube / 36) << 16 | level(cube / 6 % 6) << 8 | level(cube % 6);
}

int distance(std::uint32_t a, std::uint32_t b) {
    int total = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        total += d * d;
    }
    return total;
}

std::string rgb_parameters(std::uint32_t rgb) {
    return std::to_string(rgb >> 16) + ';' + std::to_string((rgb >> 8) & 0xFF) + ';' +
           std::to_string(rgb & 0xFF);
}

}  // namespace

const PcColour& pc_colour(int index) noexcept { return kPalette[static_cast<std::size_t>(index & 15)]; }

int nearest_palette_256(std::uint32_t rgb) noexcept {
    int best = 16;
    for (int entry = 17; entry < 256; ++entry)
        if (distance(palette_256_rgb(entry), rgb) < distance(palette_256_rgb(best), rgb)) best = entry;
    return best;
}

namespace {

// SGR numbers of one layer: the 8 ANSI colours, their bright forms, and the
// extended colour selector.
struct Layer {
    int ansi, bright, extended;
};

std::string parameters(int pc_index, ColourDepth depth, Layer layer) {
    const PcColour& colour = pc_colour(pc_index);
    const std::string extended = std::to_string(layer.extended);
    switch (depth) {
        case ColourDepth::TrueColour:
            return extended + ";2;" + rgb_parameters(colour.rgb);
        case ColourDepth::Palette256:
            return extended + ";5;" + std::to_string(nearest_palette_256(colour.rgb));
        case ColourDepth::Ansi16:
        case ColourDepth::Monochrome:  // not asked for: no colour is sent
            break;
    }
    // The bright forms as 90..97 and 100..107, never as bold: bold would
    // change the glyphs, and bright backgrounds would not show at all.
    return std::to_string(colour.ansi < 8 ? layer.ansi + colour.ansi : layer.bright + colour.ansi - 8);
}

}  // namespace

std::string foreground_parameters(int pc_index, ColourDepth depth) {
    return parameters(pc_index, depth, Layer{30, 90, 38});
}

std::string background_parameters(int pc_index, ColourDepth depth) {
    return parameters(pc_index, depth, Layer{40, 100, 48});
}

std::string monochrome_parameters(int foreground, int background, const Renditions& renditions) {
    constexpr int kRed = 4;
    constexpr int kDarkGrey = 8;
    std::string out = "0";
    if (renditions.bold && (foreground & 15) > kDarkGrey) out += ";1";
    if (renditions.dim && (foreground & 15) == kDarkGrey) out += ";2";
    if (renditions.reverse && (background & 7) == kRed) out += ";7";
    return out;
}

}  // namespace tollog::terminal
