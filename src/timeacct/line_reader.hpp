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

    // Calls visit(line) for each line that begins with `prefix`, in order,
    // to the end of the file: the lines next_line_starting_with in a loop
    // would return. A line is valid only during its call, and visit must
    // not use the reader. Where the lines are plain (every LF after a CR, no
    // NUL, no 26) a run of blocks is looked at in one go and the wanted
    // lines are picked out of its bits here, so that in a dense log a line
    // passed over costs no call at all; anywhere else, and for a line that
    // a refill cuts, the lines are found one by one.
    template <class Visit>
    void for_each_line_starting_with(std::string_view prefix, Visit&& visit) {
        const bool in_bulk = !prefix.empty() && prefix.front() != '\r' && prefix.front() != '\n' &&
                             prefix.front() != 0 && prefix.front() != kEndOfFileByte;
        for (;;) {
            if (at_end()) return;
            if (in_bulk && pos_ >= plain_from_ && visit_plain_lines(prefix, visit)) continue;
            const std::optional<std::string_view> line = next_line_starting_with(prefix);
            if (!line) return;
            visit(*line);
        }
    }

    // Called before each read from the file and before a read past its end
    // fails: about once per buffer of lines, and before anything the
    // reading can fail on. A caller that holds back work while lines come
    // from the buffer catches up there.
    void before_refill(std::function<void()> hook) { before_refill_ = std::move(hook); }
    // Called before a read from the file that has to wait (read_patiently),
    // after before_refill: where the screen is painted, what is held back
    // is shown before the wait.
    void before_wait(std::function<void()> hook) { before_wait_ = std::move(hook); }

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

    // From pos_, a line start with no LF pending, to the end of the data or
    // to the block before the first one that is not plain, visiting each
    // wanted line that ends on the way. It stops at the start of a line, or
    // after a CR with its LF pending, never inside a line: the line it
    // stops at is left to the reading line by line. False when it could not
    // move on at all.
    template <class Visit>
    bool visit_plain_lines(std::string_view prefix, Visit& visit) {
        constexpr std::size_t kRun = 16;  // blocks looked at in one go
        const char first = prefix.front();
        const char* const bytes = buffer_.data;
        const std::size_t from = pos_;
        const std::size_t end = end_;
        const std::size_t blocks = (end + kScanBlock - 1) / kScanBlock;
        const auto visit_if_wanted = [&](std::size_t start, std::size_t line_end) {
            const std::string_view line{bytes + start, line_end - start};
            if (prefix.size() == 1 || line.starts_with(prefix)) visit(line);
        };

        // A wanted line whose CR has not been met yet starts at `open_start`.
        // The line at `from` is judged by its byte alone: the one before it
        // may be an LF already consumed.
        bool open = bytes[from] == first;
        std::size_t open_start = from;
        std::size_t last_cr = SIZE_MAX;
        bool plain = true;
        BlockBits bits[kRun];
        std::size_t block = from / kScanBlock;
        // A short first run: where the lines are not plain, the block at
        // `from` often is not either.
        std::size_t want = 2;
        while (plain && block < blocks) {
            const std::size_t run = std::min(want, blocks - block);
            want = kRun;
            block_bits(bytes + block * kScanBlock, run, first, bits);
            for (std::size_t i = 0; i < run; ++i, ++block) {
                const std::size_t base = block * kScanBlock;
                std::uint64_t region = ~std::uint64_t{0};
                std::uint64_t starts = bits[i].candidates;
                if (base <= from) region <<= from - base;
                if (end - base < kScanBlock) region &= (std::uint64_t{1} << (end - base)) - 1;
                if ((bits[i].odd & region) != 0) {
                    // Where bytes like these are about, lines are looked
                    // for one by one for a while, without trying again.
                    plain_from_ = base + kScanBlock + kNotPlainStretch;
                    plain = false;
                    break;
                }
                const std::uint64_t cr = bits[i].cr & region;
                starts &= region;
                // The open line takes the lowest place: every other start
                // follows the CR that ends it.
                if (open) starts |= std::uint64_t{1} << (base <= from ? from - base : 0);
                while (starts != 0) {
                    const auto at = static_cast<unsigned>(std::countr_zero(starts));
                    const std::size_t start = open ? open_start : base + at;
                    // A line start is never a CR, so the open line's end
                    // may lie at its own place.
                    const std::uint64_t ends = cr & (~std::uint64_t{0} << at);
                    if (ends == 0) {
                        open = true;
                        open_start = start;
                        break;
                    }
                    visit_if_wanted(start, base + static_cast<std::size_t>(std::countr_zero(ends)));
                    open = false;
                    starts &= starts - 1;
                }
                if (cr != 0) last_cr = base + kScanBlock - 1 - static_cast<std::size_t>(std::countl_zero(cr));
            }
        }
        if (open) {
            pos_ = open_start;
        } else if (last_cr != SIZE_MAX) {
            pos_ = last_cr + 1;
            lf_pending_ = true;
        }
        return pos_ != from;
    }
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
    bool read_after(std::size_t kept);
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
    // Where visit_plain_lines may next be tried: before it, the last try
    // met a byte that is not plain.
    static constexpr std::size_t kNotPlainStretch = 1024;
    std::size_t plain_from_ = 0;
    std::function<void()> before_refill_;
    std::function<void()> before_wait_;
};

}  // namespace tollog::timeacct
