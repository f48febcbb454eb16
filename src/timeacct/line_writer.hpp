#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tollog::timeacct {

inline constexpr std::size_t kWriteBufferSize = std::size_t{64} * 1024;

// Lines written with CR LF through a buffer to a descriptor that someone
// else owns. Every write to the system is checked: a full disk surfaces as
// a Failure no later than flush(). After a failed write the writer keeps
// nothing buffered and writes no more (failed() tells), so the same
// failure is not raised twice.
class LineWriter {
public:
    LineWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

    void write_line(std::string_view text) {
        put_text(text);
        end_line();
    }
    // A line written in pieces: its text, in as many calls as it comes in,
    // then its end.
    void put_text(std::string_view text);
    void end_line() { put_text("\r\n"); }
    // Writes out what is buffered; a Failure when that fails.
    void flush();
    bool failed() const noexcept { return failed_; }
    // Called once, before the first byte goes to the descriptor; a Failure
    // it raises is the writer's (failed() tells).
    void before_first_write(std::function<void()> hook) { before_first_write_ = std::move(hook); }

private:
    void write_all(const char* bytes, std::size_t count);

    int fd_;
    std::string name_;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
    std::size_t used_ = 0;
    bool failed_ = false;
    std::function<void()> before_first_write_;
};

}  // namespace tollog::timeacct
