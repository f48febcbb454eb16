#include "timeacct/line_writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {

LineWriter::LineWriter(FileDescriptor fd, std::string name, std::size_t buffer_size)
    : fd_(std::move(fd)),
      name_(std::move(name)),
      buffer_(new char[std::max<std::size_t>(buffer_size, 1)]),
      capacity_(std::max<std::size_t>(buffer_size, 1)) {}

void LineWriter::write_line(std::string_view text) {
    put(text);
    end_line();
}

void LineWriter::abandon() noexcept {
    try {
        if (!failed_ && whole_lines_end_ > written_) {
            used_ = static_cast<std::size_t>(whole_lines_end_ - written_);
            flush();
        }
    } catch (...) {
        // The failure that brought us here has been reported.
    }
    if (!failed_ && written_ > whole_lines_end_) (void)::ftruncate(fd_.get(), static_cast<off_t>(whole_lines_end_));
    (void)fd_.close();
}

void LineWriter::finish() {
    if (!failed_) flush();
    const int error = fd_.close();
    if (error != 0 && !failed_) {
        failed_ = true;
        throw_system_failure(error, "cannot close", name_);
    }
}

void LineWriter::put(std::string_view bytes) {
    if (bytes.size() > capacity_ - used_) {
        flush();
        if (bytes.size() >= capacity_) {
            write_all(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void LineWriter::flush() {
    const std::size_t count = std::exchange(used_, 0);
    write_all(buffer_.get(), count);
}

void LineWriter::write_all(const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t done = ::write(fd_.get(), bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            failed_ = true;
            throw_system_failure(done < 0 ? errno : ENOSPC, "cannot write", name_);
        }
        bytes += done;
        count -= static_cast<std::size_t>(done);
        written_ += static_cast<std::uint64_t>(done);
    }
}

}  // namespace tollog::timeacct
