#include "timeacct/read_ahead.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "terminal/process/termination_check.hpp"
#include "terminal/thread_without_signals.hpp"
#include "timeacct/file_descriptor.hpp"
#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {

namespace {

// How long the reader looks for a read under way to be done before it
// sleeps: about the time of one buffer's read.
constexpr auto kReadSoon = std::chrono::microseconds(50);

void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

struct ReadAhead::Shared {
    struct Read {
        char* data;
        int error;
        Filled filled;
    };
    // What the thread works out in one buffer.
    struct Workings {
        const char* buffer = nullptr;  // set for every buffer at the start
        std::unique_ptr<std::uint64_t[]> busy_blocks;
        std::unique_ptr<std::string_view[]> lines;  // once lines are watched for
    };

    Shared(int fd, Layout layout, std::size_t spares, std::string name, const BlockScanner& scanner,
           ReadCall read);

    void read_ahead(std::stop_token stop);
    // True once the thread has put a further read in the queue, looked for
    // without the lock for a short while before the reader goes to sleep.
    bool read_soon(std::size_t reads_seen) const;
    // The workings of a buffer. Under the lock.
    Workings* workings_of(const char* buffer);
    Filled exchange(char*& buffer, const std::function<void()>& before_wait);
    void watch(char first, Watch what);

    // A descriptor of its own, so that a thread let go never reads from a
    // number that the reader's closing has freed for another file.
    const FileDescriptor fd_;
    const ReadCall read_call_;
    const std::size_t capacity_;
    const std::size_t found_room_;  // lines found in a buffer, at most
    const std::string name_;
    const BlockScanner& scanner_;  // one of the program's, never freed
    std::vector<std::unique_ptr<char[]>> storages_;
    char* first_buffer_ = nullptr;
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
    bool in_read_ = false;   // the thread is inside a read
};

bool ReadAhead::has_a_second_processor() noexcept {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) >= 2;
}

ReadAhead::ReadAhead(int fd, Layout layout, std::size_t spares, std::string name, const BlockScanner& scanner,
                     ReadCall read)
    : shared_(std::make_shared<Shared>(fd, layout, spares, std::move(name), scanner, read)) {
    thread_ = terminal::start_thread_without_signals(
        [shared = shared_](std::stop_token stop) { shared->read_ahead(std::move(stop)); });
}

ReadAhead::Shared::Shared(int fd, Layout layout, std::size_t spares, std::string name,
                          const BlockScanner& scanner, ReadCall read)
    : fd_(::fcntl(fd, F_DUPFD_CLOEXEC, 0)),
      read_call_(read),
      capacity_(layout.capacity),
      // A line takes two bytes at least, its first and its CR.
      found_room_(std::min(kFoundLines, capacity_ / 2 + 1)),
      name_(std::move(name)),
      scanner_(scanner),
      done_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      wake_at_(std::max<std::size_t>((spares + 1) / 2, 1)) {
    if (!fd_.valid()) throw std::system_error(errno, std::generic_category(), "dup");
    if (!done_.valid()) throw std::system_error(errno, std::generic_category(), "eventfd");
    const std::size_t words = busy_block_words((capacity_ + kScanBlock - 1) / kScanBlock);
    workings_.resize(spares + 1);
    for (std::size_t i = 0; i <= spares; ++i) {
        storages_.emplace_back(new char[layout.storage_size]());
        workings_[i].buffer = storages_.back().get() + layout.offset;
        // The last is the reader's until its first exchange.
        if (i < spares) free_.push_back(storages_.back().get() + layout.offset);
    }
    first_buffer_ = storages_.back().get() + layout.offset;
    for (Workings& workings : workings_) workings.busy_blocks.reset(new std::uint64_t[words]());
}

ReadAhead::~ReadAhead() {
    bool in_read = false;
    {
        const std::lock_guard lock(shared_->mutex_);
        in_read = shared_->in_read_;
        thread_.request_stop();
    }
    // Otherwise it is asleep, working a buffer out or about to look at the
    // stop, and ends at once.
    if (in_read) thread_.detach();
}

char* ReadAhead::first_buffer() const noexcept { return shared_->first_buffer_; }

ReadAhead::Filled ReadAhead::exchange(char*& buffer, const std::function<void()>& before_wait) {
    return shared_->exchange(buffer, before_wait);
}

void ReadAhead::watch(char first, Watch what) { shared_->watch(first, what); }

void ReadAhead::Shared::watch(char first, Watch what) {
    const std::lock_guard lock(mutex_);
    if (what == Watch::lines) {
        try {
            for (Workings& workings : workings_)
                if (!workings.lines) workings.lines.reset(new std::string_view[found_room_]);
        } catch (const std::bad_alloc&) {
            watched_ = 0;  // the reader finds the lines itself
            return;
        }
    }
    watched_ = first;
    watch_ = what;
}

void ReadAhead::Shared::read_ahead(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!finished_) {
        if (free_.empty()) {
            sleeping_ = true;
            freed_.wait(lock, stop, [this] { return free_.size() >= wake_at_; });
            sleeping_ = false;
        }
        if (stop.stop_requested()) return;
        char* const into = free_.back();
        free_.pop_back();
        Workings* const workings = workings_of(into);
        in_read_ = true;
        lock.unlock();
        ssize_t got;
        do got = read_call_(fd_.get(), into, capacity_);
        while (got < 0 && errno == EINTR);
        const int error = got < 0 ? errno : 0;
        const std::size_t bytes = got < 0 ? 0 : static_cast<std::size_t>(got);
        lock.lock();
        in_read_ = false;
        Filled filled;
        filled.got = bytes;
        // Working a buffer out takes the thread about as long as reading it
        // again: it is done only while the reader has a buffer read to go on
        // with, so that the thread does as much of it as the reader leaves it
        // time for.
        if (watched_ != 0 && bytes != 0 && workings != nullptr && !read_.empty()) {
            const char first = watched_;
            const Watch what = watch_;
            std::uint64_t* const busy_blocks = workings->busy_blocks.get();
            std::string_view* const lines = workings->lines.get();
            lock.unlock();
            if (what == Watch::busy_blocks) {
                scanner_.mark_busy_blocks(into, (bytes + kScanBlock - 1) / kScanBlock, first, busy_blocks);
                filled.busy_for = first;
                filled.busy_blocks = busy_blocks;
            } else {
                filled.found = {
                    scanner_.plain_lines(into, 0, bytes, first, into[0] == first, lines, found_room_), lines};
                filled.lines_for = first;
            }
            lock.lock();
        }
        read_.push_back({into, error, filled});
        reads_.fetch_add(1, std::memory_order_release);
        finished_ = got <= 0;
        if (waited_for_) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t counted = ::write(done_.get(), &one, sizeof one);
        }
    }
}

// A buffer is read in a few dozen microseconds; while the thread is at it,
// going to sleep and being woken would cost the reader more than the rest
// of the read, once per buffer where the lines go faster than the reading.
bool ReadAhead::Shared::read_soon(std::size_t reads_seen) const {
    const auto until = std::chrono::steady_clock::now() + kReadSoon;
    do {
        for (int i = 0; i < 64; ++i) {
            if (reads_.load(std::memory_order_acquire) != reads_seen) return true;
            pause();
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

ReadAhead::Shared::Workings* ReadAhead::Shared::workings_of(const char* buffer) {
    for (Workings& workings : workings_) {
        if (workings.buffer == buffer) return &workings;
    }
    return nullptr;  // not reached: there are as many workings as buffers
}

ReadAhead::Filled ReadAhead::Shared::exchange(char*& buffer, const std::function<void()>& before_wait) {
    std::unique_lock lock(mutex_);
    if (read_.empty() && !sleeping_ && !finished_) {
        const std::size_t seen = reads_.load(std::memory_order_relaxed);
        lock.unlock();
        read_soon(seen);
        lock.lock();
    }
    if (read_.empty()) {
        waited_for_ = true;
        lock.unlock();
        if (before_wait) before_wait();
        for (;;) {
            terminal::wait_until_readable(done_.get());
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = ::read(done_.get(), &count, sizeof count);
            lock.lock();
            if (!read_.empty()) break;
            lock.unlock();
        }
        waited_for_ = false;
    }
    const Read next = read_.front();
    if (next.error != 0) throw_system_failure(next.error, "cannot read", name_);
    read_.pop_front();
    // The buffer given back is read into only once the next one is taken:
    // until then it is still the reader's, whatever ends the wait.
    free_.push_back(buffer);
    if (sleeping_ && free_.size() >= wake_at_) freed_.notify_one();
    buffer = next.data;
    return next.filled;
}

}  // namespace tollog::timeacct
