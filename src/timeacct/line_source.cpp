#include "timeacct/line_source.hpp"

#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "base/failure.hpp"
#include "timeacct/patient_read.hpp"

namespace tollog::timeacct {

namespace {

constexpr std::size_t kPage = 4096;
std::size_t whole_pages(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

}  // namespace

// Room for a whole buffer's worth kept in front of the read (a line the
// buffer cut, up to the buffer's size) and the byte before it.
LineSource::LineSource(FileDescriptor fd, std::string name, ReadOptions options)
    : fd_(std::move(fd)),
      name_(std::move(name)),
      search_(line_search(options.width)),
#ifdef TOLLOG_PATH_COUNTS
      counts_(options.counts),
#endif
      capacity_(options.buffer_size == 0 ? 1 : options.buffer_size) {
    const std::size_t front = whole_pages(capacity_ + kSearchBlock);
    const std::size_t storage = kPage + front + capacity_ + kSearchSlack;
    try {
        storage_.reset(new char[storage]);
    } catch (const std::bad_alloc&) {
        throw Failure(FailureCode::OutOfMemory, "no memory for the read buffer");
    }
    const auto first = reinterpret_cast<std::uintptr_t>(storage_.get());
    read_at_ = storage_.get() + (whole_pages(first) - first) + front;
    if (options.read_ahead && is_regular_file(fd_.get(), options.read_ahead_from) &&
        ReadAhead::has_a_second_processor()) {
        // The same layout in each of the read-ahead's buffers; the storage
        // here holds only the byte before the file's first.
        to_read_ahead_ = ReadAhead::Setup{storage,
                                          static_cast<std::size_t>(read_at_ - storage_.get()),
                                          capacity_,
                                          name_,
                                          options.read,
                                          &search_,
                                          0};
    }
    data_ = read_at_;
    data_[-1] = '\n';  // the byte before the file's first byte ends a line
    std::memset(data_, kSearchSlackByte, kSearchSlack);
}

void LineSource::start_reading_ahead() {
    try {
        ahead_ = std::make_unique<ReadAhead>(fd_.get(), std::move(*to_read_ahead_));
        ahead_wanted_ = to_read_ahead_->wanted;
    } catch (const std::exception&) {
        // No thread, descriptor or memory for the buffers ahead to be had
        // (std::system_error, std::bad_alloc): read in turn.
    }
    to_read_ahead_.reset();
}

bool LineSource::refill() {
    if (physical_end_) return false;
    if (before_refill_) before_refill_();
    if (to_read_ahead_) start_reading_ahead();
    const std::size_t kept = end_ - pos_;
    const char before = (data_ + pos_)[-1];
    ReadAhead::Taken taken{read_at_, 0, {}, 0, 0};
    if (ahead_) {
        taken = ahead_->take(before_wait_);
        std::memcpy(taken.data - kept, data_ + pos_, kept);
        ahead_->give_back();  // the buffer the kept bytes came from
        counted(&PathCounts::buffers_ahead);
        read_at_ = taken.data;
    } else {
        std::memmove(read_at_ - kept, data_ + pos_, kept);
        taken.got = read_patiently(fd_.get(), read_at_, capacity_, before_wait_, name_);
        taken.from = taken.next = taken.got;
    }
    data_ = read_at_ - kept;
    data_[-1] = before;
    pos_ = 0;
    end_ = kept + taken.got;
    found_ = taken.lines;
    found_from_ = kept + taken.from;
    found_next_ = kept + taken.next;
    std::memset(data_ + end_, kSearchSlackByte, kSearchSlack);
    physical_end_ = taken.got == 0;
    return !physical_end_;
}

std::size_t LineSource::line_end_in_buffer() {
    std::size_t looked = pos_;
    std::size_t stop = search_.next_stop(data_, looked, end_);
    while (stop == end_ && has_room()) {
        const std::size_t offset = end_ - pos_;
        if (!refill()) break;
        counted(&PathCounts::moved_refills);
        looked = pos_ + offset;
        stop = search_.next_stop(data_, looked, end_);
    }
    return stop < end_ && data_[stop] == '\r' ? stop : kNone;
}

std::size_t LineSource::start_of_line_holding(std::size_t at) const {
    std::size_t start = at;
    while (start > pos_ && data_[start - 1] != '\r') --start;
    if (start == pos_) return pos_;
    if (start < at && belongs_to_line_end(start)) ++start;
    return start;
}

bool LineSource::find_next(char first) {
    for (;;) {
        if (at_end()) return false;
        if (const std::span<const LineSpan> ahead = found_from_here(first); !ahead.empty()) {
            pos_ = static_cast<std::size_t>(ahead.front().data - data_);
            // The thread read the lines into its processor's cache: the
            // record a few lines on is fetched into this one's meanwhile.
            if (ahead.size() > kFetchAhead) {
                for (std::size_t block = 0; block < kRecordBlocks; ++block)
                    __builtin_prefetch(ahead[kFetchAhead].data + block * kSearchBlock);
            }
            counted(&PathCounts::lines_ahead);
            return true;
        }
        const std::size_t end = search_end(first);
        const std::size_t hit = search_.next_hit(data_, pos_, end, first);
        if (hit < end) {
            if (data_[hit] == first) {
                pos_ = hit;
                return true;
            }
            pos_ = start_of_line_holding(hit);
            return data_[pos_] != kEndOfFile;
        }
        // None before the lines found ahead, which begin after a CR that
        // ends a line: no odd byte came before it.
        if (end < end_) {
            pos_ = end;
            continue;
        }
        // No line up to the end of the data begins with `first`; the last one,
        // which the data may cut, is kept for the next read.
        pos_ = start_of_line_holding(end_);
        if (pos_ == end_) continue;
        if (has_room() && refill()) {
            counted(&PathCounts::moved_refills);
            continue;
        }
        // Longer than the buffer, or the file's last line.
        Ignore ignore;
        read_by_rules(ignore);
    }
}

std::span<const LineSpan> LineSource::wanted_lines(char first) {
    if (!searchable(first)) return {};
    read_ahead_for(first);
    if (at_end()) return {};
    if (const std::span<const LineSpan> ahead = found_from_here(first); !ahead.empty()) {
        pos_ = found_next_;
        counted(&PathCounts::lines_ahead, ahead.size());
        return ahead;
    }
    const WantedScan scan =
        search_.wanted_lines(data_, pos_, search_end(first), first, batch_.data(), batch_.size());
    pos_ = scan.next;
    counted(&PathCounts::batched_lines, scan.count);
    return {batch_.data(), scan.count};
}

std::span<const LineSpan> LineSource::found_from_here(char first) {
    if (first != ahead_wanted_ || pos_ < found_from_ || pos_ > found_next_) return {};
    while (!found_.empty() && found_.front().data < data_ + pos_) found_ = found_.subspan(1);
    if (found_.empty()) pos_ = found_next_;
    return found_;
}

void LineSource::skip_line() {
    Ignore ignore;
    take_line(ignore);
}

void LineSource::fail_past_end() {
    if (before_refill_) before_refill_();
    throw Failure(FailureCode::InputPastEnd, "input past end of " + name_);
}

}  // namespace tollog::timeacct
