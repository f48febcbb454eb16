#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "timeacct/file_descriptor.hpp"
#include "timeacct/line_search.hpp"
#include "timeacct/read_ahead.hpp"

namespace tollog::timeacct {

inline constexpr std::size_t kReadBufferSize = std::size_t{256} * 1024;
// Below this size a file is read where its lines are wanted: a thread costs
// more than it saves there (bench/RESULTS.md: at 128 MiB the listing was no
// faster with it, at 256 MiB every item was).
inline constexpr std::uint64_t kReadAheadFrom = std::uint64_t{192} << 20;

// Which ways of the line source ran, counted in test builds
// (TOLLOG_PATH_COUNTS) so that a test can show that the way it is named for
// was taken.
struct PathCounts {
    std::size_t whole_lines = 0;       // lines found by the search and taken whole from the buffer
    std::size_t batched_lines = 0;     // lines found many at a time (wanted_lines)
    std::size_t rule_lines = 0;        // lines read by the byte-by-byte reader
    std::size_t moved_refills = 0;     // refills that moved an unfinished line to the front
    std::size_t streamed_refills = 0;  // refills inside a line the reader streamed
    std::size_t buffers_ahead = 0;     // buffers the read-ahead's thread read
    std::size_t lines_ahead = 0;       // wanted lines the read-ahead's thread found
};

// How a file is read; tests, fuzz targets and benchmarks choose each.
struct ReadOptions {
    std::size_t buffer_size = kReadBufferSize;
    SearchWidth width = widest_search_width();
    PathCounts* counts = nullptr;  // added to in test builds
    // With read_ahead, a regular file of read_ahead_from bytes or more is
    // read ahead (ReadAhead) where the process may use a second processor,
    // with `read` in the thread.
    bool read_ahead = true;
    std::uint64_t read_ahead_from = kReadAheadFrom;
    ReadAhead::ReadCall read = ::read;
};

// The lines of a file, read front to back through one buffer of fixed size
// with plain read() calls, whatever the length of a line. A large file is
// read by the read-ahead's thread into buffers of the same layout, and where
// the source's first call asks for lines that begin with a byte (take_next,
// wanted_lines), the thread also finds those lines in each buffer.
//
// The line rules, stated once, in read_by_rules():
// - a CR (13) ends a line; an LF (10) right after it belongs to that line
//   end;
// - an LF anywhere else is one of the line's characters, and so is a CR
//   whose last kept character before it is such an LF;
// - NUL bytes are dropped as if absent;
// - the physical end of the file, or a byte 26, ends the last line and the
//   file: nothing after a 26 is ever returned;
// - the byte before the file's first byte counts as a line end.
//
// The search (line_search.hpp) only finds where to look: a line that starts
// with the byte sought, or an odd byte (a NUL, a 26, a lone LF). A line that
// lies whole in the buffer up to a CR, with no odd byte, is handed over as a
// view into the buffer; every other line, the one holding an odd byte, one
// cut by the end of the buffer that cannot be moved to its front, one longer
// than the buffer, is read by read_by_rules().
//
// No line is put together in memory. A line goes to a sink, which has three
// members:
//
//   void whole(std::string_view line);    // the whole line at once
//   bool piece(std::string_view text);    // the next stretch; false when
//                                         // the sink wants no more of it
//   void end();                           // after the last piece
//
// A whole line stays valid until the next call on the source, a piece only
// during its call; a sink must not use the source.
class LineSource {
public:
    LineSource(FileDescriptor fd, std::string name, ReadOptions options = {});

    // True when no byte is left or the next byte is 26. Consumes nothing but
    // the LF of a CR LF line end.
    bool at_end() {
        if (pos_ == end_ && !refill()) return true;
        if (belongs_to_line_end(pos_)) {
            ++pos_;
            if (pos_ == end_ && !refill()) return true;
        }
        return data_[pos_] == kEndOfFile;
    }

    // Hands the next line to the sink and moves past it. At end of file:
    // Failure InputPastEnd.
    template <class Sink>
    void take_line(Sink& sink) {
        if (at_end()) fail_past_end();
        if (const std::size_t end = line_end_in_buffer(); end != kNone) {
            const std::size_t start = pos_;
            pos_ = end + 1;
            counted(&PathCounts::whole_lines);
            sink.whole({data_ + start, end - start});
            return;
        }
        read_by_rules(sink);
    }

    // Hands the next line whose first character is `first` to the sink,
    // passing over the lines before it unread, and true; false when the file
    // ends first.
    template <class Sink>
    bool take_next(char first, Sink& sink) {
        // A byte the search cannot look for: every line by the rules.
        const bool search = searchable(first);
        if (search) read_ahead_for(first);
        while (search ? find_next(first) : !at_end()) {
            FirstIs<Sink> wanted{first, sink};
            take_line(wanted);
            if (wanted.taken) return true;
        }
        return false;
    }

    // The lines from here on that begin with `first` and lie whole in the
    // buffer up to a CR with no odd byte, found in one pass, up to a batch of
    // them; the lines between are passed over and the source stands after
    // the last. None where the next such line is one take_next must read.
    // Valid until the next call on the source.
    std::span<const LineSpan> wanted_lines(char first);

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
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kBatch = 256;
    static constexpr std::size_t kFetchAhead = 4;    // wanted lines
    static constexpr std::size_t kRecordBlocks = 3;  // fetched of a record, from its first line

    // A sink's view of the lines that begin with `first`: the others never
    // reach it.
    template <class Sink>
    struct FirstIs {
        char first;
        Sink& sink;
        bool decided = false;
        bool taken = false;
        void whole(std::string_view line) {
            taken = !line.empty() && line.front() == first;
            if (taken) sink.whole(line);
        }
        bool piece(std::string_view text) {
            if (!decided) {
                decided = true;
                taken = text.front() == first;
            }
            return taken && sink.piece(text);
        }
        void end() {
            if (taken) sink.end();
        }
    };
    struct Ignore {
        void whole(std::string_view) {}
        bool piece(std::string_view) { return false; }
        void end() {}
    };

    // An LF right after a CR belongs to the line end: read_by_rules ends a
    // line at the CR, and the LF after it is passed over here, at the next
    // line's start (at_end), where the next buffer may hold it.
    bool belongs_to_line_end(std::size_t at) const { return data_[at] == '\n' && (data_ + at)[-1] == '\r'; }
    // Where the search for lines that begin with `first` stops: where the
    // lines the read-ahead found begin, or the end of the data.
    std::size_t search_end(char first) const {
        return first == ahead_wanted_ && pos_ < found_from_ ? found_from_ : end_;
    }
    // The lines found ahead that begin at pos_ or later, where pos_ lies
    // among them ([found_from_, found_next_]); none elsewhere. Where none is
    // left there, the source moves on to found_next_: up to there the search
    // finds nothing more.
    std::span<const LineSpan> found_from_here(char first);
    // The first call that asks for lines beginning with `first` has the
    // read-ahead, which starts at the first refill, find those lines.
    void read_ahead_for(char first) {
        if (to_read_ahead_) to_read_ahead_->wanted = first;
    }
    void start_reading_ahead();
    // Bytes a line can begin with that the search can look for.
    static bool searchable(char first) {
        return first != '\0' && first != '\r' && first != '\n' && first != kEndOfFile;
    }

    // The line at pos_ by the rules, piece by piece, across refills. The one
    // place where what a byte does to a line is decided.
    template <class Sink>
    void read_by_rules(Sink& sink) {
        counted(&PathCounts::rule_lines);
        bool wanted = true;
        bool after_kept_lf = false;  // the last byte kept is an LF: a CR now is text
        std::size_t from = pos_;     // the stretch not yet handed on
        const auto hand_on = [&](std::size_t to) {
            if (to > from && wanted) wanted = sink.piece({data_ + from, to - from});
        };
        for (;;) {
            if (pos_ == end_) {
                hand_on(pos_);
                if (!refill()) break;  // the physical end ends the line
                counted(&PathCounts::streamed_refills);
                from = pos_;
            }
            // Every byte up to a CR, NUL or 26 is kept, LFs too.
            const std::size_t stop = search_.next_rule_byte(data_, pos_, end_);
            if (stop > pos_) after_kept_lf = data_[stop - 1] == '\n';
            pos_ = stop;
            if (stop == end_) continue;
            const char c = data_[stop];
            if (c == '\r' && after_kept_lf) {  // text
                after_kept_lf = false;
                ++pos_;
                continue;
            }
            hand_on(stop);
            if (c == '\0') {  // dropped
                from = ++pos_;
                continue;
            }
            if (c == '\r') ++pos_;  // the line's end (and an LF after it: belongs_to_line_end)
            break;                  // a 26 stays next: the file ends there
        }
        sink.end();
    }

    // The CR that ends the line at pos_ when the line lies in the buffer
    // (moved to its front where the buffer cut it) and holds nothing the
    // rules change; else kNone.
    std::size_t line_end_in_buffer();
    // Moves to the start of the next line that begins with `first` or holds
    // an odd byte, and true; false at the end of the file.
    bool find_next(char first);
    // The start of the line that holds the byte at `at`, all bytes from pos_
    // to it being plain.
    std::size_t start_of_line_holding(std::size_t at) const;
    // Whether a refill could add to the unfinished line at pos_.
    bool has_room() const { return end_ - pos_ <= capacity_ && !physical_end_; }
    // The hook, then the bytes from pos_ on moved to the front and new bytes
    // read after them; false when none came (the physical end).
    bool refill();

    void counted([[maybe_unused]] std::size_t PathCounts::*way, [[maybe_unused]] std::size_t count = 1) {
#ifdef TOLLOG_PATH_COUNTS
        if (counts_ != nullptr) counts_->*way += count;
#endif
    }

    FileDescriptor fd_;
    std::string name_;
    const LineSearch& search_;
#ifdef TOLLOG_PATH_COUNTS
    PathCounts* counts_;
#endif
    std::size_t capacity_;  // bytes asked for at each read
    std::unique_ptr<char[]> storage_;
    // Each read goes to read_at_, at the start of a page (where the kernel
    // copies fastest), and what is kept of the data before it is moved to
    // just before it: the data begins at data_, data_[-1] is the byte before
    // it, and kSearchSlack bytes of kSearchSlackByte follow its end.
    char* read_at_;
    char* data_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool physical_end_ = false;
    std::array<LineSpan, kBatch> batch_{};
    std::function<void()> before_refill_;
    std::function<void()> before_wait_;
    // How the read-ahead starts at the first refill, where it reads; then
    // the thread, whose buffers the data lies in, the byte its wanted lines
    // begin with and, for the buffer at hand, the lines it found there that
    // are still ahead and the offsets of Taken's `from` and `next`.
    std::optional<ReadAhead::Setup> to_read_ahead_;
    std::unique_ptr<ReadAhead> ahead_;
    char ahead_wanted_ = 0;
    std::span<const LineSpan> found_;
    std::size_t found_from_ = 0;
    std::size_t found_next_ = 0;
};

}  // namespace tollog::timeacct
