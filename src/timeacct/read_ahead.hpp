#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "timeacct/block_scan.hpp"

namespace tollog::timeacct {

// Reads a regular file a few buffers ahead of its reader, in a thread of
// its own: copying the next buffers out of the page cache overlaps the work
// on the one before. The buffers change hands at every exchange; the
// thread sleeps while all of them are read and waiting, and is woken only
// once half of them are free again, so that a large file costs few
// wake-ups.
//
// Where the reader says what it looks for (watch), the thread also does the
// first part of that work on the buffers it reads while the reader still
// has one to go on with: it marks the blocks where the first lines of
// records may begin (mark_busy_blocks), so that the reader loads only those,
// or it finds the lines that begin with a character (plain_lines), so that
// the reader only takes them. The thread does as much of it as the reader
// leaves it time for, and the reader the rest.
class ReadAhead {
public:
    // The read the thread makes (::read); tests put one in its place that
    // never returns, as a stalled file system's does.
    using ReadCall = ssize_t (*)(int fd, void* into, std::size_t size);

    // The layout of each buffer: `capacity` bytes are read at `offset` into
    // a storage of `storage_size` bytes (the reader's own layout).
    struct Layout {
        std::size_t capacity;
        std::size_t storage_size;
        std::size_t offset;
    };

    // What the thread is to work out in the buffers it reads.
    enum class Watch {
        busy_blocks,  // BlockScanner::mark_busy_blocks of a character
        lines,        // BlockScanner::plain_lines of a character, from the buffer's start
    };

    // Lines found in a buffer from its start: as many as plain_lines found
    // there, up to kFoundLines of them (or as many as the buffer can hold),
    // and where it stopped.
    struct FoundLines {
        LineScan scan;
        const std::string_view* lines;
    };
    static constexpr std::size_t kFoundLines = 8192;

    // A buffer read: its byte count, and what was worked out in it.
    struct Filled {
        std::size_t got = 0;
        char busy_for = 0;  // the character its busy blocks were marked for; 0 when none
        const std::uint64_t* busy_blocks = nullptr;
        char lines_for = 0;  // the character of its found lines; 0 when none
        FoundLines found{};
    };

    // Starts reading the file, from where it stands, into `spares` buffers
    // of its own; the one the reader holds (first_buffer) joins them at its
    // first exchange. Every buffer is the read-ahead's, so that a thread
    // let go inside a read never writes into memory the reader has freed.
    // std::system_error or std::bad_alloc where no thread, descriptor or
    // memory is to be had for it.
    ReadAhead(int fd, Layout layout, std::size_t spares, std::string name, const BlockScanner& scanner,
              ReadCall read = ::read);
    // Whether the process may run on two processors at once: on one, the
    // thread would only take turns with the reader.
    static bool has_a_second_processor() noexcept;

    // The buffer the reader holds until its first exchange, laid out as
    // the reader's own would be.
    char* first_buffer() const noexcept;

    // Stops the thread. One that is inside a read is not waited for (a
    // stalled file system may never give it back): it is let go, and ends
    // when its read does, touching only what it shares with no one.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Puts the next buffer read in the place of `buffer`, which is read into
    // again later, and tells of it (a count of 0 at the end of the file);
    // what was worked out in it stays valid until the next exchange.
    // A read that is not done yet is waited for, `before_wait` first, and a
    // terminating signal ends the wait (ProgramExit). A read that failed
    // fails here, in its turn after the bytes before it; `buffer` is left
    // as it was whenever the exchange fails.
    Filled exchange(char*& buffer, const std::function<void()>& before_wait);

    // From the next buffer read on, `what` is worked out for `first`. Where
    // there is no memory for the found lines, nothing is.
    void watch(char first, Watch what);

private:
    struct Shared;

    // Everything the thread touches, kept alive by the thread as long as it
    // runs, so that a thread let go inside a read never touches freed memory.
    std::shared_ptr<Shared> shared_;
    std::jthread thread_;
};

}  // namespace tollog::timeacct
