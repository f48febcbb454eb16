#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "timeacct/file_descriptor.hpp"

namespace tollog::timeacct {

inline constexpr std::size_t kWriteBufferSize = std::size_t{64} * 1024;

// Lines written with CR LF through a buffer. Every write to the system is
// checked, and so is the close: a full disk surfaces as a Failure no later
// than finish(). After a failed write the writer keeps nothing buffered,
// so the same failure is not raised twice.
class LineWriter {
public:
    explicit LineWriter(FileDescriptor fd, std::string name = {}, std::size_t buffer_size = kWriteBufferSize);

    void write_line(std::string_view text);
    // A line written in pieces: its text, in as many calls as it comes in,
    // then its end.
    void put_text(std::string_view text) { put(text); }
    void end_line() {
        put("\r\n");
        whole_lines_end_ = written_ + used_;
    }
    // Writes out what is buffered and closes the file; a Failure when any
    // of it fails. The file is closed either way.
    void finish();
    // For work that failed or was stopped part-way: writes out the lines
    // that were ended, drops the text of a line that was not (cutting the
    // file back where a long one was written out in part), and closes the
    // file. Raises nothing.
    void abandon() noexcept;

private:
    void put(std::string_view bytes);
    void flush();
    void write_all(const char* bytes, std::size_t count);

    FileDescriptor fd_;
    std::string name_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;          // bytes written to the file
    std::uint64_t whole_lines_end_ = 0;  // where the last line ended that was ended
    bool failed_ = false;
};

}  // namespace tollog::timeacct
