#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "timeacct/line_writer.hpp"
#include "timeacct/quick_rules.hpp"
#include "timeacct/record_rules.hpp"

// Sinks of the line source (line_source.hpp) that keep of a line only the
// parts a rule reads, so that a line of any length costs no memory: each
// part is taken as the line streams past, in one piece or in many.

namespace tollog::timeacct {

// A text of at most N characters held in place.
template <std::size_t N>
class SmallText {
public:
    void clear() noexcept { size_ = 0; }
    // Appends what fits.
    void append(std::string_view text) noexcept {
        const std::size_t count = std::min(text.size(), N - size_);
        if (count != 0) std::memcpy(bytes_.data() + size_, text.data(), count);
        size_ += count;
    }
    void assign(std::string_view text) noexcept {
        size_ = 0;
        append(text);
    }
    bool full() const noexcept { return size_ == N; }
    std::string_view view() const noexcept { return {bytes_.data(), size_}; }

private:
    std::array<char, N> bytes_{};
    std::size_t size_ = 0;
};

// The first characters of a line, up to a count set per use.
class LineHead {
public:
    explicit LineHead(std::size_t length) : length_(length) { head_.reserve(length); }

    void whole(std::string_view line) { head_.assign(line.substr(0, length_)); }
    bool piece(std::string_view text) {
        head_.append(text.substr(0, length_ - head_.size()));
        return head_.size() < length_;
    }
    void end() {}
    void clear() { head_.clear(); }

    std::string_view text() const { return head_; }

private:
    std::size_t length_;
    std::string head_;
};

// The node code (characters 3 to 7) and the elapsed-time field of a
// disconnect line. The field follows the first marker, which may be split
// between pieces; the last three characters seen are kept for that. Both
// parts are valid until the next call on the reader: a line taken whole
// is looked at where it lies.
class DisconnectParts {
public:
    // Both parts of a disconnect line that lies whole in one place.
    struct Parts {
        std::string_view code;
        std::string_view field;
    };
    static Parts of(std::string_view line) {
        return {line.size() <= 2 ? std::string_view{} : line.substr(2, 5), quick::elapsed_time_field(line)};
    }

    void whole(std::string_view line) { parts_ = of(line); }
    bool piece(std::string_view text);
    void end() {
        // Without a marker in the line, none is in its head either.
        parts_ = of(head_.view());
        if (marked_) parts_.field = taken_.view();
    }
    void clear() {
        head_.clear();
        taken_.clear();
        tail_.clear();
        marked_ = false;
    }

    std::string_view code() const { return parts_.code; }
    std::string_view field() const { return parts_.field; }

private:
    static constexpr std::size_t kMarker = kElapsedTimeMarker.size();

    Parts parts_;
    // Of a line in pieces: characters 1 to 11 (the code, and the field when
    // there is no marker), the field after a marker, and the last three
    // characters while the marker is looked for.
    SmallText<3 + kFieldLength> head_;
    SmallText<kFieldLength> taken_;
    SmallText<kMarker - 1> tail_;
    bool marked_ = false;
};

// A date line of the month copied to the monthly log as it streams past.
// Whether it is one is known after L+1 characters, L being the length of
// the match text; until then they are held.
class DateLineCopy {
public:
    DateLineCopy(std::string_view match, LineWriter& out)
        : match_(match), out_(out), head_(match.size() + 1) {}

    void whole(std::string_view line) {
        is_date_ = timeacct::is_date_line(line, match_);
        if (is_date_) out_.write_line(line);
    }
    bool piece(std::string_view text);
    void end();
    void clear() {
        head_.clear();
        decided_ = false;
        is_date_ = false;
    }

    bool is_date_line() const { return is_date_; }

private:
    void decide();

    std::string_view match_;
    LineWriter& out_;
    LineHead head_;
    bool decided_ = false;
    bool is_date_ = false;
};

// A line copied to the monthly log as it streams past.
class LineCopy {
public:
    explicit LineCopy(LineWriter& out) : out_(out) {}
    void whole(std::string_view line) { out_.write_line(line); }
    bool piece(std::string_view text) {
        out_.put_text(text);
        return true;
    }
    void end() { out_.end_line(); }
    void clear() {}

private:
    LineWriter& out_;
};

}  // namespace tollog::timeacct
