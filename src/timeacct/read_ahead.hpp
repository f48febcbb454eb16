#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "timeacct/line_search.hpp"

namespace tollog::timeacct {

// The first stage of reading a large regular file, in a thread of its own:
// the thread reads the file front to back into a fixed ring of buffers, one
// read() per buffer, and searches the first half of each buffer for the
// lines the line source wants, while the line source works on the buffer
// before. What the thread finds in a buffer depends on its bytes alone,
// never on when it ran.
class ReadAhead {
public:
    // The read the thread makes (::read); tests put one in its place that
    // never returns, as a stalled file system's does, or one that faults.
    using ReadCall = ssize_t (*)(int fd, void* into, std::size_t size);

    static constexpr std::size_t kBuffers = 4;
    // Room for the wanted lines of half a buffer (a monthly log has about
    // 2,300 in 128 KiB); the search past the room is left to the line source.
    static constexpr std::size_t kFoundRoom = 4096;

    struct Setup {
        std::size_t storage;   // the bytes of each buffer
        std::size_t offset;    // where in it each read puts its bytes
        std::size_t capacity;  // bytes asked for at each read
        std::string name;      // of the file, for a failure
        ReadCall read;
        const LineSearch* search;
        char wanted;  // the first byte of the lines wanted; 0 for none
    };

    // What take() hands over: `got` bytes at `data` (0 at the end of the
    // file) and the wanted lines found among them: every line of
    // [from, next) that begins with Setup::wanted and ends with a CR, where
    // `from` follows the buffer's first CR and no odd byte lies in between
    // (LineSearch::wanted_lines); `next` is at most half of `got`. Offsets
    // count from `data`.
    struct Taken {
        char* data;
        std::size_t got;
        std::span<const LineSpan> lines;
        std::size_t from;
        std::size_t next;
    };

    // std::system_error or std::bad_alloc where no thread, descriptor or
    // memory is to be had.
    ReadAhead(int fd, Setup setup);
    // Stops the thread. One that is inside a read is not waited for (a
    // stalled file system may never give it back): it is let go, and ends
    // when its read does, touching only what it shares with no one.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Whether the process may run on two processors at once: on one, the
    // thread would only take turns with the line source.
    static bool has_a_second_processor() noexcept;

    // The next buffer read, in file order. A read not done yet is waited
    // for, `before_wait` first, and a terminating signal ends the wait
    // (ProgramExit); a read that failed fails here, in its turn. The buffer
    // stays the caller's until give_back.
    Taken take(const std::function<void()>& before_wait);
    // The buffer taken before the last one goes back to be read into again.
    void give_back();

private:
    struct Shared;
    // Everything the thread touches, kept alive by the thread as long as it
    // runs, so that a thread let go inside a read never touches freed memory.
    std::shared_ptr<Shared> shared_;
    std::jthread thread_;
};

}  // namespace tollog::timeacct
