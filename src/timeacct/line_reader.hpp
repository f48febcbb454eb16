#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "timeacct/block_scan.hpp"
#include "timeacct/file_descriptor.hpp"
#include "timeacct/read_ahead.hpp"

namespace tollog::timeacct {

inline constexpr std::size_t kReadBufferSize = std::size_t{256} * 1024;
// Below this size a file is read in turn: a thread would cost more than it
// saves.
inline constexpr std::uint64_t kReadAheadFrom = std::uint64_t{4} * kReadBufferSize;

// The lines of a file, read front to back through a buffer of fixed size
// (or the few buffers of a read-ahead), whatever the length of a line.
//
// A CR (13) ends a line; an LF (10) directly after it belongs to that line
// end. An LF anywhere else is part of the line, and a CR whose last kept
// character before it is such an LF is part of the line too. NUL bytes
// are dropped as if absent. The physical end of the file or a byte 26
// ends the last line and the file: nothing after a 26 is ever returned.
//
// No line is put together in memory. A line is handed to a sink as it
// streams past: in one piece when it lies whole in the buffer with nothing
// to drop (the usual case), else piece by piece, each piece a stretch of
// the line's text as the rules give it. A sink has three members:
//
//   void whole(std::string_view line);    // the whole line at once
//   bool piece(std::string_view text);    // the next stretch; false when
//                                         // the sink wants no more of it
//   void end();                           // after the last piece
//
// A whole line stays valid until the next call on the reader, a piece only
// during its call; a sink must not use the reader.
class LineReader {
public:
    // A regular file of `read_ahead_from` bytes or more is read a few
    // buffers ahead in a thread of its own (ReadAhead) where the process
    // may use a second processor, with `read` in the thread; other files,
    // and one where no thread can be started, are read as the lines are
    // wanted.
    explicit LineReader(FileDescriptor fd, std::string name = {}, std::size_t buffer_size = kReadBufferSize,
                        ScanWidth width = widest_scan_width(), std::uint64_t read_ahead_from = kReadAheadFrom,
                        ReadAhead::ReadCall read = ::read);

    // True when no byte is left or the next byte is 26. Consumes nothing
    // but the LF of a CR LF line end.
    bool at_end() {
        if (open_) return false;
        if (lf_pending_) {
            if (pos_ == end_ && !refill()) return true;
            if (data_[pos_] == '\n') ++pos_;
            lf_pending_ = false;
        }
        if (pos_ == end_ && !refill()) return true;
        return data_[pos_] == kEndOfFileByte;
    }

    // Moves on to the next line whose first character is `first`, passing
    // over the lines before it without looking at their text, and true; or
    // false when the file ends first (at_end is then true). Where the lines
    // are plain, whole stretches of the buffer are passed over at once.
    bool seek(char first);

    // The lines from here on that begin with `first` and lie whole in the
    // buffer with nothing the rules change, up to `room` of them, found in
    // one go; the lines between them are passed over, and the reader stands
    // right after the last. They stay valid until the next call on the
    // reader. Fewer than asked for, or none, where the buffer ends or a line
    // must be read by the rules: seek and take_line go on from there.
    std::span<const std::string_view> whole_lines(char first, std::size_t room = kWholeLines);
    static constexpr std::size_t kWholeLines = 64;  // found by the reader itself in one go, at most

    // From here on, each line that begins with `first` and that the sink
    // takes for the start of a record, paired with the next line after it
    // that begins with `then`, as seek and take_line would find them, for
    // as long as the lines lie whole in the buffer with nothing the rules
    // change; the lines between are passed over. The reader stands after
    // the last line done with (or where it stood): seek and take_line go
    // on from there. The count of records handed on.
    // The scanner finds them (BlockScanner::plain_pairs).
    std::size_t plain_records(char first, char then, LinePairSink& sink);

    // Hands the next line to the sink and moves past it. At end of file:
    // Failure InputPastEnd.
    template <class Sink>
    void take_line(Sink& sink) {
        if (at_end()) fail_past_end();
        if (!open_) {
            // The end of a line that seek found is mostly known already.
            const std::size_t line_end =
                pos_ == lead_ && lead_end_ != kUnknown ? lead_end_ : plain_line_end();
            if (line_end != kUnknown) {
                const std::size_t start = pos_;
                pos_ = line_end + 1;
                lf_pending_ = true;
                sink.whole({data_ + start, line_end - start});
                return;
            }
        }
        stream_line(sink);
    }

    // Passes over the next line. At end of file: Failure InputPastEnd.
    void skip_line();

    // The failure of a read past the end of the file, after the hook.
    [[noreturn]] void fail_past_end();

    // Called before each read from the file and before a read past its end
    // fails: about once per buffer of lines, and before anything the
    // reading can fail on.
    void before_refill(std::function<void()> hook) { before_refill_ = std::move(hook); }
    // Called before a read from the file that has to wait (read_patiently),
    // after before_refill: where the screen is painted, what is held back
    // is shown before the wait.
    void before_wait(std::function<void()> hook) { before_wait_ = std::move(hook); }

private:
    static constexpr char kEndOfFileByte = 26;
    static constexpr std::size_t kUnknown = SIZE_MAX;
    static constexpr std::size_t kRun = 16;      // blocks classified in one go, at most
    static constexpr std::size_t kShortRun = 2;  // ... and at first

    struct Ignore {
        void whole(std::string_view) {}
        bool piece(std::string_view) { return false; }
        void end() {}
    };

    // The line at pos_ read by the rules, from its start or from inside it
    // (open_), piece by piece, across refills.
    template <class Sink>
    void stream_line(Sink& sink) {
        bool wanted = true;
        bool last_kept_lf = false;
        open_ = true;
        for (;;) {
            if (pos_ == end_ && !refill()) break;  // the physical end ends the line
            const std::size_t from = pos_;
            const std::size_t stop = next_stop(from);
            if (stop > from) {
                if (wanted) wanted = sink.piece({data_ + from, stop - from});
                last_kept_lf = data_[stop - 1] == '\n';
            }
            pos_ = stop;
            if (stop == end_) continue;
            const char c = data_[stop];
            ++pos_;
            if (c == 0) continue;
            if (c == kEndOfFileByte) {
                --pos_;  // the 26 stays next: the file ends here
                break;
            }
            if (last_kept_lf) {  // a CR after a kept LF is text
                if (wanted) wanted = sink.piece({data_ + stop, 1});
                last_kept_lf = false;
                continue;
            }
            lf_pending_ = true;
            break;
        }
        open_ = false;
        passing_ = false;
        sink.end();
    }

    // The CR that ends the line at pos_, when the line lies in the buffer
    // within a few blocks and holds nothing the rules change; else kUnknown.
    std::size_t plain_line_end();
    // The first CR, NUL or 26 at or after `from`, or end_.
    std::size_t next_stop(std::size_t from);
    // The first line start after pos_ whose byte is `first`, over plain
    // bytes; see line_reader.cpp.
    bool walk(char first);
    // The next block to look at for lines beginning with `first`, past the
    // blocks that hold none; false at the end of the data.
    bool next_block(std::size_t& block, char first);
    // Where a byte sought lies: its place, and whether it is an odd byte
    // that the rules must read, met first.
    struct Found {
        std::size_t at;
        bool odd;
    };
    // The first CR or odd byte at or after `from`, within the block of
    // `from` and a few after it; kUnknown beyond them.
    Found next_line_end(std::size_t from);
    void pass_to_data_end();
    // A byte that a line's first character can be, and plain bytes follow
    // (the others are found by the rules alone).
    static bool plain_first(char first) {
        return first != 0 && first != '\r' && first != '\n' && first != kEndOfFileByte;
    }
    // The first character of the line at pos_ (leading NULs dropped), or
    // -1 for an empty line.
    int peek_first();
    std::size_t last_start_before(std::size_t at, std::size_t line) const;
    // The class of a block of the data, its leads for the two bytes sought
    // last.
    // Runs grow while the blocks are wanted one after the other, and start
    // short again after a stretch passed over or a new byte sought.
    const BlockClass& block_class(std::size_t block) {
        if (block - class_begin_ >= class_count_) {
            run_ = block == class_begin_ + class_count_ ? std::min(2 * run_, kRun) : kShortRun;
            classify(block, run_);
        }
        return classes_[block - class_begin_];
    }
    void classify(std::size_t block, std::size_t count);
    // Which of the two lead masks holds the leads of `first`; the older one
    // is given to it when neither does.
    unsigned lead_slot(char first);
    std::size_t data_blocks() const { return (end_ + kScanBlock - 1) / kScanBlock; }

    // The one refill: the hook, then new bytes in place of the old, and
    // everything worked out about the old forgotten. False at the physical
    // end.
    bool refill();
    // The busy bits of the data's blocks for `first`, where the read-ahead
    // marked them (ReadAhead::watch); nullptr where nothing is known.
    const std::uint64_t* busy_blocks(char first) const {
        return ahead_worked_.busy_for == first ? ahead_worked_.busy_blocks : nullptr;
    }
    // The read-ahead's part of the work that it does as it has time.
    void watch(char first, ReadAhead::Watch what);
    // plain_lines from pos_, told from the lines the read-ahead found in the
    // buffer where they say what it would find: the first of them, or
    // nullptr where they do not.
    const std::string_view* lines_found_ahead(char first, std::size_t room, LineScan& scan);

    FileDescriptor fd_;
    std::string name_;
    const BlockScanner& scanner_;
    std::unique_ptr<char[]> storage_;  // where the file is read in turn
    char* data_ = nullptr;  // a block into the storage (or a read-ahead's); data_[-1] is the byte before
    std::size_t capacity_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool lf_pending_ = false;  // pos_ follows a CR: an LF there belongs to it
    bool open_ = false;        // pos_ is inside a line
    bool passing_ = false;     // ... one that seek passes over
    bool physical_end_ = false;
    std::array<BlockClass, kRun> classes_{};
    std::size_t class_begin_ = 0;
    std::size_t class_count_ = 0;
    char class_firsts_[2] = {0, 0};
    unsigned newer_slot_ = 0;
    bool firsts_chosen_ = false;
    std::size_t run_ = kShortRun;
    // The line start that seek found last, and the CR that ends it where
    // the same block showed it with nothing odd before.
    std::size_t lead_ = kUnknown;
    std::size_t lead_end_ = kUnknown;
    ReadAhead::Filled ahead_worked_;  // what the read-ahead worked out in the buffer
    std::size_t found_next_ = 0;      // the first of its found lines not yet handed on
    std::array<std::string_view, kWholeLines> whole_lines_{};  // those the reader finds itself
    char watched_ = 0;  // what the read-ahead was asked to work out, and how
    ReadAhead::Watch watch_ = ReadAhead::Watch::busy_blocks;
    std::function<void()> before_refill_;
    std::function<void()> before_wait_;
    std::unique_ptr<ReadAhead> ahead_;  // whose buffers data_ points into once it reads
};

}  // namespace tollog::timeacct
