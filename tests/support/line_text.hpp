#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "timeacct/line_source.hpp"

namespace tollog::testing {

// A line put together from what the reader hands its sink, for tests that
// compare whole lines. It also checks the sink's side of the bargain: a
// line comes whole or in pieces, never both, and ends once; and it keeps
// the length of the longest part handed on, which a reader that streams
// long lines keeps within its buffer.
class LineText {
public:
    void whole(std::string_view line) {
        text_.assign(line);
        longest_part_ = line.size();
        ended_ = whole_ = true;
    }
    bool piece(std::string_view text) {
        EXPECT_FALSE(whole_ || ended_) << "a piece after the line";
        EXPECT_FALSE(text.empty()) << "an empty piece";
        text_.append(text);
        longest_part_ = std::max(longest_part_, text.size());
        return true;
    }
    void end() {
        EXPECT_FALSE(whole_ || ended_) << "the end of a line twice";
        ended_ = true;
    }
    void clear() {
        text_.clear();
        longest_part_ = 0;
        ended_ = whole_ = false;
    }

    const std::string& text() const { return text_; }
    bool ended() const { return ended_; }
    std::size_t longest_part() const { return longest_part_; }

private:
    std::string text_;
    std::size_t longest_part_ = 0;
    bool ended_ = false;
    bool whole_ = false;
};

inline std::string read_line(timeacct::LineSource& reader) {
    LineText line;
    reader.take_line(line);
    EXPECT_TRUE(line.ended());
    return line.text();
}

// The next line that begins with `prefix`: the next line that begins with
// its first character, then a look at the rest; nothing when the file ends
// first.
inline std::optional<std::string> next_line_starting_with(timeacct::LineSource& reader,
                                                          std::string_view prefix) {
    for (;;) {
        LineText line;
        if (prefix.empty()) {
            if (reader.at_end()) return std::nullopt;
            reader.take_line(line);
        } else if (!reader.take_next(prefix.front(), line)) {
            return std::nullopt;
        }
        EXPECT_TRUE(line.ended());
        if (line.text().starts_with(prefix)) return line.text();
    }
}

}  // namespace tollog::testing
