#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "timeacct/byte_scan.hpp"
#include "terminal/termination_check.hpp"
#include "timeacct/file_descriptor.hpp"

namespace tollog::timeacct {

inline constexpr std::size_t kReadBufferSize = std::size_t{256} * 1024;

// The lines of a file read front to back through a large buffer.
//
// A CR (13) ends a line; an LF (10) directly after it belongs to that line
// end. An LF anywhere else is part of the line, and a CR whose last kept
// character before it is such an LF is part of the line too. NUL bytes
// are dropped as if absent. The physical end of the file or a byte 26
// ends the last line and the file: nothing after a 26 is ever returned.
//
// A line is returned as a view into the buffer, valid until the next
// read_line (at_end never moves it). Lines that span a refill or hold
// NULs are put together in place, so the steady state allocates nothing;
// the buffer grows only for a line longer than half of it.
class LineReader {
public:
    explicit LineReader(FileDescriptor fd, std::string name = {}, std::size_t buffer_size = kReadBufferSize);

    // True when no byte is left or the next byte is 26. Consumes nothing
    // but the LF of a CR LF line end.
    bool at_end() {
        if (lf_pending_) {
            if (pos_ == end_ && !refill_keeping_line()) return true;
            if (buffer_.data[pos_] == '\n') ++pos_;
            lf_pending_ = false;
        }
        if (pos_ == end_ && !refill_keeping_line()) return true;
        return buffer_.data[pos_] == kEndOfFileByte;
    }

    // The next line without its line end. At end of file: Failure
    // InputPastEnd.
    std::string_view read_line() {
        if (at_end()) throw_past_end();
        const std::size_t start = pos_;
        const std::size_t found = find_special(start);
        const char* bytes = buffer_.data;
        // The common line: no NUL, no 26, no refill, a CR not kept.
        if (found < end_ && bytes[found] == '\r' && (found == start || bytes[found - 1] != '\n')) {
            pos_ = found + 1;
            lf_pending_ = true;
            line_in_buffer_ = true;
            return {bytes + start, found - start};
        }
        return read_line_in_place(start);
    }

    // The next line that begins with `prefix`, as read_line in a loop would
    // find it; nothing when the file ends first. Lines whose first byte
    // rules them out are passed over in bulk, without being read one by one.
    std::optional<std::string_view> next_line_starting_with(std::string_view prefix) {
        // Where lines are short, the next one wanted is often found in the
        // block the last skip looked at, without a call.
        if (!prefix.empty() && !at_end()) {
            SkipStop stop{};
            if (skip_in_kept_block(buffer_.data, pos_, prefix.front(), kept_, stop)) {
                const std::string_view line = take_line(stop);
                if (prefix.size() == 1 || line.starts_with(prefix)) return line;
            }
        }
        return next_line_starting_with_by_skips(prefix);
    }

    // Called before each read from the file and before a read past its end
    // fails: about once per buffer of lines, and before anything the
    // reading can fail on. A caller that holds back work while lines come
    // from the buffer catches up there.
    void before_refill(std::function<void()> hook) { before_refill_ = std::move(hook); }

private:
    static constexpr char kEndOfFileByte = 26;

    // A terminating signal also takes effect here, so that a long scan that
    // shows nothing (an extraction, the listing's reading) stops within one
    // buffer of it, and the files keep the whole lines written so far.
    void catch_up() {
        terminal::end_if_terminated();
        if (before_refill_) before_refill_();
    }

    // The bytes, and the CR, NUL and 26 bits of their 64-byte blocks,
    // worked out a stretch ahead of where the reading has come to.
    struct Buffer {
        std::unique_ptr<char[]> storage;
        char* data = nullptr;  // a block into the storage, after zeros
        std::unique_ptr<std::uint64_t[]> masks;
        std::size_t capacity = 0;
        std::size_t blocks = 0;
    };

    // The index of the first CR, NUL or 26 at or after `from`, or end_:
    // for a line of up to 64 bytes, one look at the masks of two blocks.
    std::size_t find_special(std::size_t from) {
        for (;;) {
            if (from >= end_) return end_;
            const std::size_t block = from / 64;
            const auto offset = static_cast<unsigned>(from % 64);
            if (block < masks_begin_ || block + 1 >= masks_ready_) prepare_masks(block);
            const std::uint64_t* masks = buffer_.masks.get();
            const std::uint64_t window = (masks[block] >> offset) | ((masks[block + 1] << 1) << (63 - offset));
            if (window != 0) return std::min(from + static_cast<std::size_t>(std::countr_zero(window)), end_);
            from += 64;
        }
    }
    std::optional<std::string_view> next_line_starting_with_by_skips(std::string_view prefix);
    // The line a skip found whole, as read_line would return it.
    std::string_view take_line(const SkipStop& stop) {
        pos_ = stop.line_end + 1;
        lf_pending_ = true;
        line_in_buffer_ = true;
        return {buffer_.data + stop.pos, stop.line_end - stop.pos};
    }
    // Works out the masks of `block`, the one after it and a stretch beyond.
    void prepare_masks(std::size_t block);
    std::string_view read_line_in_place(std::size_t start);
    // Starts the buffer afresh with new bytes, leaving the last line
    // returned where it is. False at the physical end.
    bool refill_keeping_line();
    // Moves the line being put together, [start, write), to the front and
    // reads more after it. False at the physical end.
    bool refill_within_line(std::size_t& start, std::size_t& write);
    // Reads what fits after end_; the count read, 0 at the physical end.
    std::size_t read_more();
    static Buffer make_buffer(std::size_t capacity);
    [[noreturn]] void throw_past_end();

    FileDescriptor fd_;
    std::string name_;
    std::size_t initial_capacity_;
    Buffer buffer_;
    Buffer spare_;  // holds the last line while at_end refills
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool lf_pending_ = false;
    bool physical_end_ = false;
    bool line_in_buffer_ = false;
    // The blocks of buffer_ whose masks are worked out: [masks_begin_, masks_ready_).
    std::size_t masks_begin_ = 0;
    std::size_t masks_ready_ = 0;
    KeptBlock kept_;  // for the skips over lines
    std::function<void()> before_refill_;
};

}  // namespace tollog::timeacct
