#include "timeacct/line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <new>
#include <system_error>
#include <utility>

#include "base/failure.hpp"
#include "timeacct/patient_read.hpp"
#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {

namespace {

constexpr std::size_t kNone = SIZE_MAX;
// Blocks a line may span and still be taken whole by plain_line_end.
constexpr std::size_t kPlainLineBlocks = 4;
// Buffers read ahead of the one in use.
constexpr std::size_t kReadAheadBuffers = 3;

}  // namespace

// Every block lies whole inside the storage, with one block in front that
// keeps the data aligned and holds the byte before it, and a window's worth
// behind, so that a block, or a record's window, may be loaded where the
// data ends part-way. A read-ahead's buffers have the same layout.
LineReader::LineReader(FileDescriptor fd, std::string name, std::size_t buffer_size, ScanWidth width,
                       std::uint64_t read_ahead_from, ReadAhead::ReadCall read)
    : fd_(std::move(fd)),
      name_(std::move(name)),
      scanner_(block_scanner(width)),
      capacity_(std::max<std::size_t>(buffer_size, 1)) {
    const std::size_t storage_size =
        ((capacity_ + kScanBlock - 1) / kScanBlock + 1 + kPairWindow / kScanBlock) * kScanBlock;
    if (is_regular_file(fd_.get(), read_ahead_from) && ReadAhead::has_a_second_processor()) {
        try {
            ahead_ =
                std::make_unique<ReadAhead>(fd_.get(), ReadAhead::Layout{capacity_, storage_size, kScanBlock},
                                            kReadAheadBuffers, name_, scanner_, read);
            // Every buffer read into is the read-ahead's, the reader's first
            // one too.
            data_ = ahead_->first_buffer();
            return;
        } catch (const std::system_error&) {
            // No thread or descriptor to be had (a limit): read in turn.
        } catch (const std::bad_alloc&) {
            // Too little memory for the buffers ahead: read in turn, in one.
        }
    }
    try {
        storage_.reset(new char[storage_size]());
    } catch (const std::bad_alloc&) {
        throw Failure(FailureCode::OutOfMemory, "no memory for the read buffer");
    }
    data_ = storage_.get() + kScanBlock;
}

bool LineReader::refill() {
    if (physical_end_) return false;
    if (before_refill_) before_refill_();
    // The first byte of the file starts a line, as one after an LF does.
    const char before = end_ > 0 ? data_[end_ - 1] : '\n';
    pos_ = 0;
    end_ = 0;
    class_count_ = 0;
    lead_ = kUnknown;
    ahead_worked_ = {};
    found_next_ = 0;
    if (ahead_) {
        ahead_worked_ = ahead_->exchange(data_, before_wait_);
        end_ = ahead_worked_.got;
    } else {
        end_ = read_patiently(fd_.get(), data_, capacity_, before_wait_, name_);
    }
    data_[-1] = before;
    if (end_ != 0) return true;
    physical_end_ = true;
    return false;
}

void LineReader::classify(std::size_t block, std::size_t count) {
    count = std::min(count, data_blocks() - block);
    scanner_.classify(data_ + block * kScanBlock, count, class_firsts_, classes_.data());
    // Bytes past the end of the data are no part of it.
    const std::size_t tail = end_ % kScanBlock;
    if (block + count == data_blocks() && tail != 0) {
        const std::uint64_t inside = (std::uint64_t{1} << tail) - 1;
        BlockClass& last = classes_[count - 1];
        last.starts &= inside;
        last.leads[0] &= inside;
        last.leads[1] &= inside;
        last.cr &= inside;
        last.odd &= inside;
        last.stops &= inside;
    }
    class_begin_ = block;
    class_count_ = count;
}

unsigned LineReader::lead_slot(char first) {
    if (class_firsts_[newer_slot_] == first) return newer_slot_;
    if (!firsts_chosen_) {
        // Until a second byte is sought, both masks are for the first.
        firsts_chosen_ = true;
        class_firsts_[0] = class_firsts_[1] = first;
        class_count_ = 0;
        return newer_slot_;
    }
    const unsigned other = 1 - newer_slot_;
    if (class_firsts_[other] != first) {
        class_firsts_[other] = first;
        class_count_ = 0;
    }
    newer_slot_ = other;
    return other;
}

std::size_t LineReader::next_stop(std::size_t from) {
    std::size_t block = from / kScanBlock;
    std::uint64_t stops = block_class(block).stops & (~std::uint64_t{0} << (from % kScanBlock));
    const std::size_t blocks = data_blocks();
    while (stops == 0) {
        if (++block >= blocks) return end_;
        // Beyond the blocks classified, a long text is passed over with
        // the quick test alone.
        if (block - class_begin_ >= class_count_) {
            block = scanner_.next_stop(data_, block, end_ / kScanBlock);
            if (block >= blocks) return end_;
        }
        stops = block_class(block).stops;
    }
    return block * kScanBlock + static_cast<std::size_t>(std::countr_zero(stops));
}

LineReader::Found LineReader::next_line_end(std::size_t from) {
    if (from >= end_) return {kUnknown, false};
    std::size_t block = from / kScanBlock;
    const BlockClass* k = &block_class(block);
    std::uint64_t events = (k->cr | k->odd) & (~std::uint64_t{0} << (from % kScanBlock));
    for (std::size_t looked = 1; events == 0; ++looked) {
        if (looked == kPlainLineBlocks || ++block >= data_blocks()) return {kUnknown, false};
        k = &block_class(block);
        events = k->cr | k->odd;
    }
    const auto bit = static_cast<unsigned>(std::countr_zero(events));
    return {block * kScanBlock + bit, ((k->odd >> bit) & 1) != 0};
}

std::size_t LineReader::plain_line_end() {
    const Found end = next_line_end(pos_);
    return end.odd ? kUnknown : end.at;
}

int LineReader::peek_first() {
    for (;;) {
        if (pos_ == end_ && !refill()) return -1;
        const char c = data_[pos_];
        if (c != 0) return c == '\r' || c == kEndOfFileByte ? -1 : static_cast<unsigned char>(c);
        ++pos_;  // a NUL is dropped: the line has begun
        open_ = true;
    }
}

// The last line start in (line, at], or `line` when there is none there.
std::size_t LineReader::last_start_before(std::size_t at, std::size_t line) const {
    const std::size_t low = line == kNone ? 0 : line + 1;
    for (std::size_t block = at / kScanBlock + 1; block-- > low / kScanBlock;) {
        BlockClass k;
        scanner_.classify(data_ + block * kScanBlock, 1, class_firsts_, &k);
        std::uint64_t starts = k.starts;
        if (block == at / kScanBlock && at % kScanBlock != kScanBlock - 1)
            starts &= (std::uint64_t{1} << (at % kScanBlock + 1)) - 1;
        if (block == low / kScanBlock) starts &= ~std::uint64_t{0} << (low % kScanBlock);
        if (starts != 0)
            return block * kScanBlock + kScanBlock - 1 - static_cast<std::size_t>(std::countl_zero(starts));
    }
    return line;
}

// From pos_, the start of a line that is not wanted (or, while passing_,
// inside one), over plain bytes: every CR ends a line there and every
// `starts` bit is a line start, so a wanted line is the first `leads` bit,
// and stretches of blocks without one are passed over with the quick test.
// At the first odd byte the lines from the last start before it are left
// to the rules. True at a wanted line; false when the caller is to go on
// from where pos_ is left.
bool LineReader::walk(char first) {
    std::size_t block = pos_ / kScanBlock;
    const unsigned slot = lead_slot(first);
    std::uint64_t after = ~std::uint64_t{0} << (pos_ % kScanBlock);
    if (!passing_) after <<= 1;  // the line at pos_ is known not to be wanted
    for (;;) {
        const BlockClass& k = block_class(block);
        if (const std::uint64_t events = (k.leads[slot] | k.odd) & after) {
            const auto bit = static_cast<unsigned>(std::countr_zero(events));
            const std::size_t at = block * kScanBlock + bit;
            if ((k.odd >> bit) & 1) {
                const std::size_t line = last_start_before(at, passing_ ? kNone : pos_);
                if (line == kNone || line == pos_) {
                    skip_line();
                } else {
                    pos_ = line;
                    lf_pending_ = (line == 0 ? data_[-1] : data_[line - 1]) == '\r';
                    open_ = passing_ = false;
                }
                return false;
            }
            pos_ = at;
            lf_pending_ = open_ = passing_ = false;
            lead_ = at;
            lead_end_ = kUnknown;
            if (const std::uint64_t ends = (k.cr | k.odd) & ((~std::uint64_t{0} << bit) << 1)) {
                const auto end_bit = static_cast<unsigned>(std::countr_zero(ends));
                if ((k.cr >> end_bit) & 1) lead_end_ = block * kScanBlock + end_bit;
            }
            return true;
        }
        after = ~std::uint64_t{0};
        if (!next_block(block, first)) break;
    }
    pass_to_data_end();
    return false;
}

bool LineReader::next_block(std::size_t& block, char first) {
    const std::size_t blocks = data_blocks();
    if (++block >= blocks) return false;
    const std::size_t full = end_ / kScanBlock;
    if (block - class_begin_ >= class_count_ && block < full) {
        // Beyond the blocks classified, those without a wanted line start
        // or an odd byte are passed over with the quick test.
        const std::size_t busy =
            scanner_.next_busy(data_, block * kScanBlock, full * kScanBlock, first, busy_blocks(first)) /
            kScanBlock;
        if (busy != block) {
            block = busy;
            if (block >= blocks) return false;
            run_ = kShortRun;
            classify(block, run_);
        }
    }
    return true;
}

// The data ends after or inside a line that is not wanted.
void LineReader::pass_to_data_end() {
    const char last = data_[end_ - 1];
    pos_ = end_;
    lf_pending_ = last == '\r';
    open_ = passing_ = last != '\r' && last != '\n';
}

// The scanner finds the lines; the reader is moved once, after the last line
// taken, not line by line.
std::span<const std::string_view> LineReader::whole_lines(char first, std::size_t room) {
    if (room == 0 || !plain_first(first) || at_end() || open_) return {};
    // A line that begins with a NUL or an LF is judged by the rules.
    if (data_[pos_] == 0 || data_[pos_] == '\n') return {};
    watch(first, ReadAhead::Watch::lines);
    LineScan scan;
    const std::string_view* lines = lines_found_ahead(first, room, scan);
    if (lines == nullptr) {
        // The line at pos_ is judged by its byte: the one before it may be
        // one that no bit was worked out for.
        lines = whole_lines_.data();
        scan = scanner_.plain_lines(data_, pos_, end_, first, data_[pos_] == first, whole_lines_.data(),
                                    std::min(room, whole_lines_.size()));
    }
    if (scan.count != 0) {
        pos_ = scan.last_end + 1;
        lf_pending_ = true;
        return {lines, scan.count};
    }
    switch (scan.stop) {
        case LineScan::Stop::line:  // seek and take_line read it
            pos_ = scan.line;
            lf_pending_ = false;
            return {};
        case LineScan::Stop::end:
            // The lines to the end of the data are not wanted: the reading moves
            // past them, and past the line the end cuts, so that the reader
            // stands at a line start.
            pass_to_data_end();
            if (passing_) skip_line();
            return {};
        case LineScan::Stop::room:
        case LineScan::Stop::odd:
            break;
    }
    return {};
}

void LineReader::watch(char first, ReadAhead::Watch what) {
    if (!ahead_ || (watched_ == first && watch_ == what)) return;
    ahead_->watch(first, what);
    watched_ = first;
    watch_ = what;
}

// The read-ahead's scan went from the buffer's start, where a line may have
// begun in the buffer before, so its first lines may not be lines at all;
// after pos_, a line start, it found what a scan from pos_ finds, up to
// where it stopped. Lines that begin there are found by the bytes before
// them alone, whatever came before.
const std::string_view* LineReader::lines_found_ahead(char first, std::size_t room, LineScan& scan) {
    if (ahead_worked_.lines_for != first) return nullptr;
    const LineScan& ahead = ahead_worked_.found.scan;
    const std::string_view* found = ahead_worked_.found.lines;
    // Its lines are all there are up to the line or the odd byte it stopped
    // at; where it stopped for want of room, up to its last line.
    const bool stopped_at = ahead.stop == LineScan::Stop::line || ahead.stop == LineScan::Stop::odd;
    if (stopped_at && pos_ > ahead.line) return nullptr;
    while (found_next_ < ahead.count && found[found_next_].data() < data_ + pos_) ++found_next_;
    const std::size_t count = std::min(room, ahead.count - found_next_);
    if (count == 0 && ahead.stop == LineScan::Stop::room) return nullptr;
    const std::string_view* const lines = found + found_next_;
    found_next_ += count;
    scan = {};
    scan.count = count;
    if (count != 0) {
        const std::string_view last = lines[count - 1];
        scan.last_end = static_cast<std::size_t>(last.data() - data_) + last.size();
    }
    // Where there is room for more, the scan from pos_ would have stopped
    // where the read-ahead's did; past the last line the read-ahead had
    // room for, the reader's own scan goes on at the next call.
    scan.stop = count == room ? LineScan::Stop::room : ahead.stop;
    scan.line = ahead.line;
    return lines;
}

std::size_t LineReader::plain_records(char first, char then, LinePairSink& sink) {
    if (!plain_first(first) || !plain_first(then) || at_end() || open_) return 0;
    // A line that begins with a NUL or an LF is judged by the rules.
    if (data_[pos_] == 0 || data_[pos_] == '\n') return 0;
    // The record's first byte is what the reader looks for most: the
    // read-ahead marks where it may stand.
    watch(first, ReadAhead::Watch::busy_blocks);
    const PairScan scan = scanner_.plain_pairs(data_, pos_, end_, first, then, busy_blocks(first), sink);
    if (scan.resume != pos_) {  // right after a CR
        pos_ = scan.resume;
        lf_pending_ = true;
    }
    return scan.count;
}

bool LineReader::seek(char first) {
    const bool plain = plain_first(first);
    for (;;) {
        if (passing_) {
            if (pos_ == end_ && !refill()) {
                open_ = passing_ = false;  // the physical end ends the line
                return false;
            }
            if (walk(first)) return true;
            continue;
        }
        if (at_end()) return false;
        const char c = data_[pos_];
        if (plain && c == first) return true;
        if (!plain || c == 0 || c == '\n') {
            if (peek_first() == static_cast<unsigned char>(first)) return true;
            skip_line();
            continue;
        }
        if (walk(first)) return true;
    }
}

void LineReader::skip_line() {
    if (at_end()) fail_past_end();
    Ignore ignore;
    stream_line(ignore);
}

void LineReader::fail_past_end() {
    if (before_refill_) before_refill_();
    throw Failure(FailureCode::InputPastEnd, "input past end of " + name_);
}

}  // namespace tollog::timeacct
