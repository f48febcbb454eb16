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
// Where the reader says which byte it looks for most, the thread also marks
// the blocks that may hold a line beginning with it (mark_busy_blocks), in
// the buffers it reads while the reader still has one to go on with: the
// reader then loads only those blocks, and the passing over of the other
// lines is shared out between the two processors as each has time.
class ReadAhead {
public:
    // The layout of each buffer: `capacity` bytes are read at `offset` into
    // a storage of `storage_size` bytes (the reader's own layout).
    struct Layout {
        std::size_t capacity;
        std::size_t storage_size;
        std::size_t offset;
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

    // A buffer read: its byte count, and its blocks' busy bits where the
    // thread marked them.
    struct Filled {
        std::size_t got;
        char busy_for;                     // the byte the blocks were marked for; 0 when none
        const std::uint64_t* busy_blocks;  // valid while the buffer is the reader's
    };

    // Puts the next buffer read in the place of `buffer`, which is read into
    // again later, and tells of it (a count of 0 at the end of the file).
    // A read that is not done yet is waited for, `before_wait` first, and a
    // terminating signal ends the wait (ProgramExit). A read that failed
    // fails here, in its turn after the bytes before it; `buffer` is left
    // as it was whenever the exchange fails.
    Filled exchange(char*& buffer, const std::function<void()>& before_wait);

    // From the next buffer read on, its blocks are marked busy for `first`
    // (0: for none).
    void watch(char first) noexcept { watched_.store(first, std::memory_order_relaxed); }

private:
    struct Read {
        char* data;
        std::size_t got;
        int error;
        char busy_for;
        const std::uint64_t* busy_blocks;
    };

    void read_ahead(std::stop_token stop);
    // True once the thread has put a further read in the queue, looked for
    // without the lock for a short while before the reader goes to sleep.
    bool read_soon(std::size_t reads_seen) const;
    // The busy bits of a buffer; the reader's own buffer is given the last
    // array when first read into. Under the lock.
    std::uint64_t* busy_blocks_of(const char* buffer);

    const int fd_;
    const std::size_t capacity_;
    const std::string name_;
    const BlockScanner& scanner_;
    std::vector<std::unique_ptr<char[]>> storages_;
    std::vector<std::unique_ptr<std::uint64_t[]>> busy_blocks_;  // one array for each buffer
    std::vector<const char*> busy_owners_;                       // ... and its buffer
    std::atomic<char> watched_{0};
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
