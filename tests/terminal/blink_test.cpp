#include "terminal/painting/blink.hpp"

#include <gtest/gtest.h>

namespace tollog::terminal {
namespace {

TEST(Blink, PhasesTakeTurnsShownFirst) {
    const struct {
        std::int64_t elapsed;
        BlinkPhase phase;
        std::int64_t until_change;
    } cases[] = {
        {-40, BlinkPhase::Shown, 307},          // a clock read before the wait began
        {0, BlinkPhase::Shown, 267},            // the wait begins shown
        {266, BlinkPhase::Shown, 1},            // its last millisecond
        {267, BlinkPhase::Hidden, 267},         // 16 fields at 59.92 Hz
        {533, BlinkPhase::Hidden, 1},           // the hidden phase's last
        {534, BlinkPhase::Shown, 267},          // and round again
        {801, BlinkPhase::Hidden, 267},         // hidden again
        {267 * 1001, BlinkPhase::Hidden, 267},  // far on: no drift
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blink_phase_at(c.elapsed), c.phase) << c.elapsed;
        EXPECT_EQ(until_blink_change(c.elapsed), c.until_change) << c.elapsed;
    }
}

// A wait that wakes when until_blink_change says finds the other phase, and
// one that wakes earlier the same: the waits never spin or miss a change.
TEST(Blink, TheNextChangeIsWhereThePhaseChanges) {
    for (std::int64_t elapsed = -300; elapsed < 3000; ++elapsed) {
        const std::int64_t until = until_blink_change(elapsed);
        ASSERT_GE(until, 1) << elapsed;
        EXPECT_NE(blink_phase_at(elapsed + until), blink_phase_at(elapsed)) << elapsed;
        EXPECT_EQ(blink_phase_at(elapsed + until - 1), blink_phase_at(elapsed)) << elapsed;
    }
}

TEST(Blink, OnlyBlinkingCellsAreHiddenInTheirColoursAndNoneKeepsTheBit) {
    Frame frame;
    frame.at(21, 27) = Cell{'P', 0xCF};  // blinking bright white on red
    frame.at(21, 28) = Cell{178, 0xCF};  // a blinking frame glyph
    frame.at(21, 29) = Cell{'s', 0x4F};  // the same colours, steady
    frame.cursor_row = 22;
    frame.cursor_shape = CursorShape::Underline;
    EXPECT_TRUE(holds_blinking(frame));
    EXPECT_FALSE(holds_blinking(Frame{}));

    const Frame shown = drawn_in_phase(frame, BlinkPhase::Shown);
    const Frame hidden = drawn_in_phase(frame, BlinkPhase::Hidden);
    EXPECT_FALSE(holds_blinking(shown));
    EXPECT_FALSE(holds_blinking(hidden));
    EXPECT_EQ(shown.at(21, 27), (Cell{'P', 0x4F}));
    EXPECT_EQ(shown.at(21, 28), (Cell{178, 0x4F}));
    EXPECT_EQ(hidden.at(21, 27), (Cell{' ', 0x4F}));
    EXPECT_EQ(hidden.at(21, 28), (Cell{' ', 0x4F}));
    for (const Frame* drawn : {&shown, &hidden}) {
        EXPECT_EQ(drawn->at(21, 29), frame.at(21, 29));
        EXPECT_EQ(drawn->at(1, 1), frame.at(1, 1));
        EXPECT_EQ(drawn->cursor_row, 22);
        EXPECT_EQ(drawn->cursor_shape, CursorShape::Underline);
    }
}

}  // namespace
}  // namespace tollog::terminal
