#include "terminal/painting/painter.hpp"

#include <algorithm>

#include "terminal/charset/cp437.hpp"
#include "terminal/painting/control_sequences.hpp"
#include "terminal/painting/palette.hpp"

namespace tollog::terminal {
namespace {

// SGR sequences of whole parts ("0", "97", "38;2;170;85;0"), as few as
// there can be with at most 10 parameters each: mlterm drops what comes
// after the tenth, and the reset, the foreground and the background in
// direct colour make eleven.
class SgrParameters {
public:
    explicit SgrParameters(std::string& out) : out_(out) {}

    void add(const std::string& part) {
        const int count = 1 + static_cast<int>(std::count(part.begin(), part.end(), ';'));
        if (count_ > 0 && count_ + count > kMostParameters) end();
        out_ += count_ == 0 ? "\x1b[" : ";";
        out_ += part;
        count_ += count;
    }

    void end() {
        if (count_ > 0) out_ += 'm';
        count_ = 0;
    }

private:
    static constexpr int kMostParameters = 10;
    std::string& out_;
    int count_ = 0;
};

// The blink bit is not the terminal's business: the phases are drawn into
// the frame (drawn_in_phase).
constexpr std::uint8_t colours_only(std::uint8_t attribute) noexcept {
    return static_cast<std::uint8_t>(attribute & ~kBlinkBit);
}

}  // namespace

// The terminal's state while one paint is produced: where its cursor is (if
// known) and which attribute its SGR state shows (if known).
class Painter::Run {
public:
    Run(const Painter& painter, const Frame& next, const Viewport& viewport, std::string& out)
        : painter_(painter), next_(next), viewport_(viewport), out_(out) {}

    void put(int row, int column) {
        const Cell cell = next_.at(row, column);
        move_to(row, column);
        set_attribute(cell.attribute);
        out_ += painter_.glyphs_[cell.code];
        ++column_;
        if (column > viewport_.columns - 1 && !viewport_.room_on_the_right) position_known_ = false;
    }

    void move_to(int row, int column) {
        if (position_known_ && row == row_ && column == column_) return;
        if (position_known_ && row == row_ && column > column_) {
            const std::string forward = sequence::cursor_forward(column - column_);
            if (!rewrite_gap(column, forward.size())) out_ += forward;
        } else {
            out_ += sequence::cursor_to(row, column);
        }
        row_ = row;
        column_ = column;
        position_known_ = true;
    }

private:
    // Cells between the cursor and the next changed cell that already show
    // the current attribute can be sent again instead of a cursor move when
    // that is no longer.
    bool rewrite_gap(int column, std::size_t limit) {
        std::string gap;
        for (int c = column_; c < column; ++c) {
            const Cell cell = next_.at(row_, c);
            if (painter_.looks_[cell.attribute] != attribute_ || !attribute_known_) return false;
            gap += painter_.glyphs_[cell.code];
            if (gap.size() > limit) return false;
        }
        out_ += gap;
        return true;
    }

    void set_attribute(std::uint8_t attribute) {
        attribute = painter_.looks_[attribute];
        if (attribute_known_ && attribute == attribute_) return;
        const int foreground = foreground_of(attribute);
        const int background = background_of(attribute);
        const ColourDepth depth = painter_.capabilities_.colours;
        SgrParameters sgr(out_);
        if (depth == ColourDepth::Monochrome) {
            sgr.add(monochrome_parameters(foreground, background, painter_.capabilities_.renditions));
        } else if (!attribute_known_) {
            sgr.add("0");
            sgr.add(foreground_parameters(foreground, depth));
            sgr.add(background_parameters(background, depth));
        } else {
            if (foreground != foreground_of(attribute_)) sgr.add(foreground_parameters(foreground, depth));
            if (background != background_of(attribute_)) sgr.add(background_parameters(background, depth));
        }
        sgr.end();
        attribute_ = attribute;
        attribute_known_ = true;
    }

    const Painter& painter_;
    const Frame& next_;
    const Viewport& viewport_;
    std::string& out_;
    int row_ = 0;
    int column_ = 0;
    bool position_known_ = false;
    std::uint8_t attribute_ = 0;
    bool attribute_known_ = false;
};

Painter::Painter(const Capabilities& capabilities) : capabilities_(capabilities) {
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        glyphs_[c] = capabilities.utf8 ? std::string(cp437_utf8(c)) : std::string(1, cp437_ascii(c));
    }
    // Without colours many attributes look alike: each stands for the
    // first attribute of its look.
    std::array<std::string, 256> sgr;
    for (int attribute = 0; attribute < 256; ++attribute) {
        const auto a = static_cast<std::uint8_t>(attribute);
        looks_[a] = colours_only(a);
        if (capabilities.colours != ColourDepth::Monochrome) continue;
        sgr[a] = monochrome_parameters(foreground_of(a), background_of(a), capabilities.renditions);
        looks_[a] =
            static_cast<std::uint8_t>(std::find(sgr.begin(), sgr.begin() + attribute, sgr[a]) - sgr.begin());
    }
}

std::string Painter::paint(const Frame* shown, const Frame& next, const Viewport& viewport) const {
    const bool full = shown == nullptr;
    const bool visible = next.cursor_shape != CursorShape::Hidden;
    const bool was_visible = !full && shown->cursor_shape != CursorShape::Hidden;

    std::string out;
    if (!visible && (full || was_visible)) out += sequence::kCursorHidden;
    if (full) {
        out += sequence::kAttributesReset;
        out += sequence::kEraseDisplay;
    }

    Run run(*this, next, viewport, out);
    bool cells_sent = false;
    for (int row = 1; row <= viewport.rows; ++row) {
        for (int column = 1; column <= viewport.columns; ++column) {
            if (!full && shown->at(row, column) == next.at(row, column)) continue;
            run.put(row, column);
            cells_sent = true;
        }
    }

    if (visible) {
        if (capabilities_.cursor_shapes && (full || shown->cursor_shape != next.cursor_shape))
            out += next.cursor_shape == CursorShape::Underline ? sequence::kCursorUnderline
                                                               : sequence::kCursorBlock;
        const int row = std::min(next.cursor_row, viewport.rows);
        const int column = std::min(next.cursor_column, viewport.columns);
        const bool moved = full || !was_visible || cells_sent || shown->cursor_row != next.cursor_row ||
                           shown->cursor_column != next.cursor_column;
        if (moved) run.move_to(row, column);
        if (!was_visible) out += sequence::kCursorVisible;
    }
    return out;
}

}  // namespace tollog::terminal
