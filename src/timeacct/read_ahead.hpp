#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "timeacct/block_scan.hpp"
#include "timeacct/file_descriptor.hpp"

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
    // of its own; the reader's buffer joins them at its first exchange.
    // std::system_error or std::bad_alloc where no thread, descriptor or
    // memory is to be had for it.
    ReadAhead(int fd, Layout layout, std::size_t spares, std::string name, const BlockScanner& scanner);
    // Whether the process may run on two processors at once: on one, the
    // thread would only take turns with the reader.
    static bool has_a_second_processor() noexcept;

    // Lets the read under way finish, then stops.
    ~ReadAhead() = default;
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
    struct Read {
        char* data;
        int error;
        Filled filled;
    };
    // What the thread works out in one buffer.
    struct Workings {
        const char* buffer = nullptr;  // nullptr: the reader's own, until first read into
        std::unique_ptr<std::uint64_t[]> busy_blocks;
        std::unique_ptr<std::string_view[]> lines;  // once lines are watched for
    };

    void read_ahead(std::stop_token stop);
    // True once the thread has put a further read in the queue, looked for
    // without the lock for a short while before the reader goes to sleep.
    bool read_soon(std::size_t reads_seen) const;
    // The workings of a buffer. Under the lock.
    Workings* workings_of(const char* buffer);

    const int fd_;
    const std::size_t capacity_;
    const std::size_t found_room_;  // lines found in a buffer, at most
    const std::string name_;
    const BlockScanner& scanner_;
    std::vector<std::unique_ptr<char[]>> storages_;
    std::vector<Workings> workings_;  // one for each buffer
    char watched_ = 0;                // under the lock, as is what follows
    Watch watch_ = Watch::busy_blocks;
    FileDescriptor done_;  // an eventfd, counted up for a reader that waits
    std::mutex mutex_;
    std::condition_variable_any freed_;
    std::vector<char*> free_;
    std::deque<Read> read_;
    std::atomic<std::size_t> reads_{0};  // reads put in the queue so far
    std::size_t wake_at_;                // free buffers that wake a sleeping thread
    bool sleeping_ = false;
    bool waited_for_ = false;
    bool finished_ = false;  // the end of the file, or a failure, was read
    std::jthread thread_;    // the last member: started when the rest is set
};

}  // namespace tollog::timeacct
