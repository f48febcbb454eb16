#include "terminal/painting/painter.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "terminal/painting/blink.hpp"

namespace tollog::terminal {
namespace {

// A frame in white on blue, as the main menu paints it.
Frame blue_frame() {
    Frame frame;
    for (Cell& cell : frame.cells) cell = Cell{32, 0x1F};
    return frame;
}

void write(Frame& frame, int row, int column, std::string_view text, std::uint8_t attribute) {
    for (char c : text) frame.at(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
}

const Painter painter16{Capabilities{}};

TEST(Painter, NothingIsSentWhenNothingChanged) {
    Frame frame = blue_frame();
    write(frame, 6, 31, "Wirestride Time Recorder", 0x2F);
    EXPECT_EQ(painter16.paint(&frame, frame, Viewport{}), "");

    frame.cursor_shape = CursorShape::Underline;
    EXPECT_EQ(painter16.paint(&frame, frame, Viewport{}), "");
}

TEST(Painter, OnlyChangedCellsAreSentWithOneAttributeForARun) {
    const Frame before = blue_frame();
    Frame after = before;
    write(after, 6, 31, "Title", 0x2F);  // white on green
    EXPECT_EQ(painter16.paint(&before, after, Viewport{}), "\x1b[6;31H\x1b[0;97;42mTitle");

    Frame later = after;
    write(later, 6, 33, "X", 0x2F);
    EXPECT_EQ(painter16.paint(&after, later, Viewport{}), "\x1b[6;33H\x1b[0;97;42mX");
}

TEST(Painter, AttributeChangesNameOnlyWhatDiffers) {
    const Frame before = blue_frame();
    Frame after = before;
    write(after, 1, 1, "a", 0x1F);  // the cell's text changes, colours stay
    write(after, 1, 2, "b", 0x1E);  // yellow on blue: foreground only
    write(after, 1, 3, "c", 0x7E);  // yellow on white: background only
    write(after, 1, 4, "d", 0xFE);  // blinking: the terminal is not told
    write(after, 1, 5, "e", 0x7E);  // blinking no more
    EXPECT_EQ(painter16.paint(&before, after, Viewport{}), "\x1b[H\x1b[0;97;44ma\x1b[93mb\x1b[47mcde");
}

TEST(Painter, PcColoursBecomeTheirAnsiColours) {
    // PC 1 blue, 3 cyan, 4 red, 6 brown, 9 light blue, 14 yellow.
    const struct {
        std::uint8_t attribute;
        const char* sgr;
    } cases[] = {
        {0x10, "0;30;44"}, {0x31, "0;34;46"}, {0x43, "0;36;41"}, {0x64, "0;31;43"},
        {0x06, "0;33;40"}, {0x09, "0;94;40"}, {0x0E, "0;93;40"}, {0x87, "0;37;40"},
    };
    for (const auto& c : cases) {
        const Frame before = blue_frame();
        Frame after = before;
        write(after, 2, 1, "x", c.attribute);
        EXPECT_EQ(painter16.paint(&before, after, Viewport{}), std::string("\x1b[2H\x1b[") + c.sgr + "mx")
            << "attribute " << int(c.attribute);
    }
}

TEST(Painter, ShortGapsInTheSameAttributeAreRewrittenLongOnesSkipped) {
    const Frame before = blue_frame();
    Frame after = before;
    write(after, 3, 10, "a", 0x1F);
    write(after, 3, 12, "b", 0x1F);  // one unchanged blank between: sent again
    write(after, 3, 30, "c", 0x1F);  // a long gap: a cursor move forward
    write(after, 5, 1, "d", 0x1F);   // another row: a cursor position
    EXPECT_EQ(painter16.paint(&before, after, Viewport{}), "\x1b[3;10H\x1b[0;97;44ma b\x1b[17Cc\x1b[5Hd");
}

TEST(Painter, GlyphsGoOutAsUtf8OrAsciiLookAlikes) {
    const Frame before = blue_frame();
    Frame after = before;
    after.at(1, 1) = Cell{201, 0x1F};  // double top-left corner
    after.at(1, 2) = Cell{205, 0x1F};  // double horizontal
    after.at(1, 3) = Cell{0, 0x1F};    // code 0: a blank
    after.at(1, 4) = Cell{7, 0x1F};    // code 7 as a glyph, never a bell
    EXPECT_EQ(painter16.paint(&before, after, Viewport{}), "\x1b[H\x1b[0;97;44m\u2554\u2550 \u2022");

    const Painter ascii{Capabilities{ColourDepth::Ansi16, false}};
    EXPECT_EQ(ascii.paint(&before, after, Viewport{}), "\x1b[H\x1b[0;97;44m+- .");
}

TEST(Painter, TheLastColumnForgetsTheCursorPositionUnlessTheWindowIsWider) {
    const Frame before = blue_frame();
    Frame after = before;
    write(after, 4, 80, "a", 0x1F);
    write(after, 5, 1, "b", 0x1F);
    // Without room on the right the cursor stays in column 80 or not: a
    // position is sent again for the next cell, even though it follows.
    EXPECT_EQ(painter16.paint(&before, after, Viewport{}), "\x1b[4;80H\x1b[0;97;44ma\x1b[5Hb");

    Frame same_row = before;
    write(same_row, 4, 79, "ab", 0x1F);
    EXPECT_EQ(painter16.paint(&before, same_row, Viewport{25, 80, true}), "\x1b[4;79H\x1b[0;97;44mab");
}

TEST(Painter, TheCursorIsShownOnlyWithItsShape) {
    Frame hidden = blue_frame();
    hidden.cursor_row = 11;
    hidden.cursor_column = 52;
    Frame underline = hidden;
    underline.cursor_shape = CursorShape::Underline;
    Frame block = underline;
    block.cursor_shape = CursorShape::HalfBlock;
    Frame moved = block;
    moved.cursor_column = 53;
    write(moved, 11, 52, "0", 0x1F);

    EXPECT_EQ(painter16.paint(&hidden, underline, Viewport{}), "\x1b[3 q\x1b[11;52H\x1b[?25h");
    EXPECT_EQ(painter16.paint(&underline, block, Viewport{}), "\x1b[1 q");
    // The echoed character leaves the cursor where it has to be.
    EXPECT_EQ(painter16.paint(&block, moved, Viewport{}), "\x1b[11;52H\x1b[0;97;44m0");
    EXPECT_EQ(painter16.paint(&moved, hidden, Viewport{}), "\x1b[?25l\x1b[11;52H\x1b[0;97;44m ");

    // Where the shape cannot be given back, it is never changed.
    Capabilities fixed_shape;
    fixed_shape.cursor_shapes = false;
    const Painter painter(fixed_shape);
    EXPECT_EQ(painter.paint(&hidden, underline, Viewport{}), "\x1b[11;52H\x1b[?25h");
    EXPECT_EQ(painter.paint(&underline, block, Viewport{}), "");
    EXPECT_EQ(painter.paint(nullptr, block, Viewport{}).find(" q"), std::string::npos);
}

TEST(Painter, AFullPaintErasesAndSendsEveryCell) {
    Frame frame = blue_frame();
    const std::string bytes = painter16.paint(nullptr, frame, Viewport{});
    EXPECT_EQ(bytes.rfind("\x1b[?25l\x1b[0m\x1b[2J\x1b[H\x1b[0;97;44m", 0), 0u) << bytes.substr(0, 40);
    std::size_t blanks = 0;
    for (char c : bytes) blanks += c == ' ';
    EXPECT_EQ(blanks, 2000u);
    // One attribute for the whole screen; a position per row after the first.
    EXPECT_EQ(bytes.find("\x1b[0;97;44m", 20), std::string::npos);
    EXPECT_NE(bytes.find("\x1b[25H"), std::string::npos);
}

TEST(Painter, ASmallWindowGetsOnlyWhatFits) {
    Frame frame = blue_frame();
    write(frame, 20, 70, "beyond", 0x1F);
    const std::string bytes = painter16.paint(nullptr, frame, Viewport{10, 40, false});
    std::size_t blanks = 0;
    for (char c : bytes) blanks += c == ' ';
    EXPECT_EQ(blanks, 400u);
    EXPECT_EQ(bytes.find("beyond"), std::string::npos);
    EXPECT_EQ(bytes.find("\x1b[11H"), std::string::npos);
}

TEST(Painter, ColourDepthsGiveThePcPalette) {
    const Frame before = blue_frame();
    Frame after = before;
    write(after, 1, 1, "x", 0x16);  // brown on blue
    const Painter true_colour{Capabilities{ColourDepth::TrueColour, true}};
    // No SGR of more than 10 parameters (mlterm drops the rest).
    EXPECT_EQ(true_colour.paint(&before, after, Viewport{}),
              "\x1b[H\x1b[0;38;2;170;85;0m\x1b[48;2;0;0;170mx");
    write(after, 1, 2, "y", 0x9E);  // blinking yellow on blue
    EXPECT_EQ(true_colour.paint(&before, after, Viewport{}),
              "\x1b[H\x1b[0;38;2;170;85;0m\x1b[48;2;0;0;170mx\x1b[38;2;255;255;85my");
    const Painter palette256{Capabilities{ColourDepth::Palette256, true}};
    EXPECT_EQ(palette256.paint(&before, after, Viewport{}), "\x1b[H\x1b[0;38;5;130;48;5;19mx\x1b[38;5;227my");
}

// The attributes that the SGR sequences in the bytes select, each as its
// first parameter ("0", "97", "38" for 38;5;n or 38;2;r;g;b).
std::vector<std::string> sgr_attributes(const std::string& bytes) {
    std::vector<std::string> attributes;
    const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (std::sregex_iterator it(bytes.begin(), bytes.end(), sgr), end; it != end; ++it) {
        std::vector<std::string> parameters;
        std::string all = (*it)[1].str() + ';';
        for (std::size_t at; (at = all.find(';')) != std::string::npos; all.erase(0, at + 1))
            parameters.push_back(all.substr(0, at));
        for (std::size_t k = 0; k < parameters.size(); ++k) {
            attributes.push_back(parameters[k]);
            if ((parameters[k] == "38" || parameters[k] == "48") && k + 1 < parameters.size())
                k += parameters[k + 1] == "5" ? 2u : 4u;
        }
    }
    return attributes;
}

TEST(Painter, WithoutColoursRenditionsStandForThem) {
    Capabilities mono;
    mono.colours = ColourDepth::Monochrome;
    mono.renditions = {.bold = true, .dim = true, .reverse = true};
    const Painter painter{mono};
    Capabilities without_dim = mono;
    without_dim.renditions.dim = false;
    const Painter vt100{without_dim};
    Capabilities bare = mono;
    bare.renditions = {false, false, false};
    const Painter nothing{bare};

    const struct {
        const char* what;
        std::uint8_t attribute;
        const char* sgr;  // with bold, dim and reverse
        const char* sgr_without_dim;
    } cases[] = {
        {"the main screen: bright white on blue", 0x1F, "0;1", "0;1"},
        {"a label: black on brown", 0x60, "0", "0"},
        {"the marked label: black on red", 0x40, "0;7", "0;7"},
        {"the bar: bright white on red", 0x4F, "0;1;7", "0;1;7"},
        {"the key-wait prompt: bright white blinking on red", 0xCF, "0;1;7", "0;1;7"},
        {"the shadow: dark grey on black", 0x08, "0;2", "0"},
        {"a box's labels: blue on white", 0x71, "0", "0"},
        {"the title: bright white on green", 0x2F, "0;1", "0;1"},
        {"the listing: bright white on brown", 0x6F, "0;1", "0;1"},
    };
    const Frame before = blue_frame();
    for (const auto& c : cases) {
        Frame after = before;
        after.at(1, 1) = Cell{'x', c.attribute};
        EXPECT_EQ(painter.paint(&before, after, Viewport{}), std::string("\x1b[H\x1b[") + c.sgr + "mx")
            << c.what;
        EXPECT_EQ(vt100.paint(&before, after, Viewport{}),
                  std::string("\x1b[H\x1b[") + c.sgr_without_dim + "mx")
            << c.what;
        EXPECT_EQ(nothing.paint(&before, after, Viewport{}), "\x1b[H\x1b[0mx") << c.what;
    }

    // Cells whose colours differ but look the same take no new SGR, and a
    // whole picture holds no colour at all.
    Frame menu = blue_frame();
    write(menu, 10, 22, "F 1", 0x40);
    write(menu, 10, 25, " - Show", 0x4F);
    write(menu, 12, 22, "F 2", 0x60);
    write(menu, 12, 25, " - Make", 0x1F);
    write(menu, 12, 32, "more", 0x6F);
    write(menu, 13, 22, "shadow", 0x08);
    const std::string full = painter.paint(nullptr, menu, Viewport{});
    EXPECT_NE(full.find("\x1b[0mF 2\x1b[0;1m - Makemore "), std::string::npos) << full;
    for (const std::string& attribute : sgr_attributes(full))
        EXPECT_TRUE(attribute == "0" || attribute == "1" || attribute == "2" || attribute == "7")
            << attribute;
}

TEST(Painter, BlinkingCellsGoOutInTheirPhasesAndOnlyWhereTheyChange) {
    const Frame before = blue_frame();
    Frame prompt = before;
    write(prompt, 21, 27, "Press", 0xCF);  // blinking bright white on red
    write(prompt, 21, 33, "ok", 0x4F);     // the same colours, steady
    const Frame shown = drawn_in_phase(prompt, BlinkPhase::Shown);
    const Frame hidden = drawn_in_phase(prompt, BlinkPhase::Hidden);

    EXPECT_EQ(painter16.paint(&before, shown, Viewport{}), "\x1b[21;27H\x1b[0;97;41mPress\x1b[Cok");
    // Hidden: blanks in the cells' own colours, the steady text left alone.
    EXPECT_EQ(painter16.paint(&shown, hidden, Viewport{}), "\x1b[21;27H\x1b[0;97;41m     ");
    EXPECT_EQ(painter16.paint(&hidden, shown, Viewport{}), "\x1b[21;27H\x1b[0;97;41mPress");

    // No depth asks the terminal to blink (SGR 5), whatever it is handed.
    for (ColourDepth depth : {ColourDepth::Ansi16, ColourDepth::Palette256, ColourDepth::TrueColour}) {
        const Painter painter{Capabilities{depth, true}};
        for (const Frame& frame : {prompt, shown, hidden})
            for (const std::string& attribute : sgr_attributes(painter.paint(nullptr, frame, Viewport{})))
                EXPECT_NE(attribute, "5") << "depth " << int(depth);
    }
}

}  // namespace
}  // namespace tollog::terminal
