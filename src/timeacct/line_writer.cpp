/*
 * Gathers text in a fixed buffer so that many short pieces become few system writes. put_text
 * fills the buffer and flush empties it. Both hand their bytes to write_all, which alone calls the
 * system and records a failure.
 */
#include "timeacct/line_writer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {

void LineWriter::flush() {
    if (failed_) return;
    const std::size_t count = std::exchange(used_, 0);
    write_all(buffer_.get(), count);
}

void LineWriter::put_text(std::string_view bytes) {
    if (bytes.size() > kWriteBufferSize - used_) {
        flush();
        // Bytes buffered earlier have gone out by now, so a text of 65536 bytes or more can skip
        // the buffer without overtaking them.
        if (bytes.size() >= kWriteBufferSize) {
            write_all(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void LineWriter::write_all(const char* bytes, std::size_t count) {
    try {
        if (count > 0 && before_first_write_) [[unlikely]]
            std::exchange(before_first_write_, nullptr)();
        while (count > 0) {
            const ssize_t done = ::write(fd_, bytes, count);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) throw_system_failure(done < 0 ? errno : ENOSPC, "cannot write", name_);
            // A write may accept only part: 100 of 300 bytes leaves 200 for the next pass.
            bytes += done;
            count -= static_cast<std::size_t>(done);
        }
    } catch (...) {
        failed_ = true;
        used_ = 0;
        throw;
    }
}

}  // namespace tollog::timeacct
