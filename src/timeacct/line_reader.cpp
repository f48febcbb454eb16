#include "timeacct/line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "base/failure.hpp"
#include "timeacct/byte_scan.hpp"
#include "timeacct/patient_read.hpp"
#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {

LineReader::LineReader(FileDescriptor fd, std::string name, std::size_t buffer_size)
    : fd_(std::move(fd)),
      name_(std::move(name)),
      initial_capacity_(std::max<std::size_t>(buffer_size, 1)),
      buffer_(make_buffer(initial_capacity_)) {}

// Every block lies whole inside the allocation, and one more block follows
// the last that can hold data, so that a block and the one after it may be
// loaded where the data ends part-way; the bytes past the data are zero or
// old data and are never taken for a line.
LineReader::Buffer LineReader::make_buffer(std::size_t capacity) {
    const std::size_t blocks = (capacity + kScanBlock - 1) / kScanBlock + 1;
    try {
        // A whole block in front keeps the data aligned as the storage is.
        Buffer buffer{std::unique_ptr<char[]>(new char[(blocks + 1) * kScanBlock]()), nullptr,
                      std::unique_ptr<std::uint64_t[]>(new std::uint64_t[blocks]()), capacity, blocks};
        buffer.data = buffer.storage.get() + kScanBlock;
        return buffer;
    } catch (const std::bad_alloc&) {
        throw Failure(FailureCode::OutOfMemory, "no memory for a line");
    }
}

void LineReader::prepare_masks(std::size_t block) {
    constexpr std::size_t kAhead = 32;
    // Only from where the reading stands: after a skip over many lines,
    // the blocks passed over need no masks.
    if (block < masks_begin_ || block > masks_ready_) masks_begin_ = masks_ready_ = block;
    const std::size_t until = std::min(std::max(block + 2, masks_ready_ + kAhead), buffer_.blocks);
    special_masks(buffer_.data + masks_ready_ * kScanBlock, until - masks_ready_,
                  buffer_.masks.get() + masks_ready_);
    masks_ready_ = until;
}

// The line is put together where it lies: NULs are squeezed out by moving
// the bytes after them back, and a line that reaches the end of the buffer
// is moved to its front before more is read.
std::string_view LineReader::read_line_in_place(std::size_t start) {
    kept_.forget();  // the bytes may move
    std::size_t write = start;
    std::size_t read = start;
    for (;;) {
        const std::size_t found = find_special(read);
        char* bytes = buffer_.data;
        if (write != read) std::memmove(bytes + write, bytes + read, found - read);
        write += found - read;
        read = found;
        if (read == end_) {
            if (!refill_within_line(start, write)) {
                read = end_;
                break;
            }
            read = write;
            continue;
        }
        const char c = bytes[read];
        if (c == 0) {
            ++read;
            continue;
        }
        if (c == kEndOfFileByte) break;  // the 26 stays next: the file ends here
        if (write > start && bytes[write - 1] == '\n') {
            bytes[write++] = '\r';
            ++read;
            continue;
        }
        ++read;
        lf_pending_ = true;
        break;
    }
    pos_ = read;
    line_in_buffer_ = true;
    return {buffer_.data + start, write - start};
}

std::optional<std::string_view> LineReader::next_line_starting_with_by_skips(std::string_view prefix) {
    for (;;) {
        if (at_end()) return std::nullopt;
        if (!prefix.empty()) {
            const SkipStop stop = skip_lines(buffer_.data, pos_, end_, prefix.front(), kept_);
            if (stop.line_end != SIZE_MAX) {
                // The line begins with the prefix's first byte.
                const std::string_view line = take_line(stop);
                if (prefix.size() == 1 || line.starts_with(prefix)) return line;
                continue;
            }
            pos_ = stop.pos;
            lf_pending_ = stop.lf_pending;
            if (at_end()) return std::nullopt;
        }
        const std::string_view line = read_line();
        if (line.starts_with(prefix)) return line;
    }
}

bool LineReader::refill_keeping_line() {
    if (physical_end_) return false;
    catch_up();
    if (line_in_buffer_) {
        std::swap(buffer_, spare_);
        if (!buffer_.storage) buffer_ = make_buffer(initial_capacity_);
        line_in_buffer_ = false;
    }
    return read_after(0);
}

bool LineReader::refill_within_line(std::size_t& start, std::size_t& write) {
    if (physical_end_) return false;
    catch_up();
    const std::size_t length = write - start;
    if (length > buffer_.capacity / 2) {
        Buffer bigger = make_buffer(buffer_.capacity * 2);
        std::memcpy(bigger.data, buffer_.data + start, length);
        buffer_ = std::move(bigger);
    } else if (start > 0) {
        std::memmove(buffer_.data, buffer_.data + start, length);
    }
    start = 0;
    write = length;
    return read_after(length);
}

// The buffer now holds `kept` bytes at its front (a line being put
// together, or none); everything worked out about the old bytes is
// forgotten and more is read behind them. False at the physical end.
bool LineReader::read_after(std::size_t kept) {
    pos_ = 0;
    end_ = kept;
    masks_begin_ = masks_ready_ = 0;
    kept_.forget();
    plain_from_ = 0;
    if (read_more() == 0) {
        physical_end_ = true;
        return false;
    }
    return true;
}

std::size_t LineReader::read_more() {
    const std::size_t got = read_patiently(fd_.get(), buffer_.data + end_, buffer_.capacity - end_, before_wait_, name_);
    end_ += got;
    return got;
}

void LineReader::throw_past_end() {
    catch_up();
    throw Failure(FailureCode::InputPastEnd, "input past end of " + name_);
}

}  // namespace tollog::timeacct
