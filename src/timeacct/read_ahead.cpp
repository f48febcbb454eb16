#include "timeacct/read_ahead.hpp"

#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <new>
#include <system_error>
#include <utility>

#include "terminal/termination_check.hpp"
#include "terminal/thread_without_signals.hpp"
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

bool ReadAhead::has_a_second_processor() noexcept {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) >= 2;
}

ReadAhead::ReadAhead(int fd, Layout layout, std::size_t spares, std::string name, const BlockScanner& scanner)
    : fd_(fd),
      capacity_(layout.capacity),
      // A line takes two bytes at least, its first and its CR.
      found_room_(std::min(kFoundLines, capacity_ / 2 + 1)),
      name_(std::move(name)),
      scanner_(scanner),
      done_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      wake_at_(std::max<std::size_t>((spares + 1) / 2, 1)) {
    if (!done_.valid()) throw std::system_error(errno, std::generic_category(), "eventfd");
    const std::size_t words = busy_block_words((capacity_ + kScanBlock - 1) / kScanBlock);
    workings_.resize(spares + 1);
    for (std::size_t i = 0; i < spares; ++i) {
        storages_.emplace_back(new char[layout.storage_size]());
        free_.push_back(storages_.back().get() + layout.offset);
        workings_[i].buffer = free_.back();
    }
    for (Workings& workings : workings_) workings.busy_blocks.reset(new std::uint64_t[words]());
    thread_ = terminal::start_thread_without_signals([this](std::stop_token stop) { read_ahead(stop); });
}

void ReadAhead::watch(char first, Watch what) {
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

void ReadAhead::read_ahead(std::stop_token stop) {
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
        lock.unlock();
        ssize_t got;
        do got = ::read(fd_, into, capacity_);
        while (got < 0 && errno == EINTR);
        const int error = got < 0 ? errno : 0;
        const std::size_t bytes = got < 0 ? 0 : static_cast<std::size_t>(got);
        lock.lock();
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
bool ReadAhead::read_soon(std::size_t reads_seen) const {
    const auto until = std::chrono::steady_clock::now() + kReadSoon;
    do {
        for (int i = 0; i < 64; ++i) {
            if (reads_.load(std::memory_order_acquire) != reads_seen) return true;
            pause();
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

ReadAhead::Workings* ReadAhead::workings_of(const char* buffer) {
    for (Workings& workings : workings_) {
        if (workings.buffer == nullptr) workings.buffer = buffer;
        if (workings.buffer == buffer) return &workings;
    }
    return nullptr;  // not reached: there are as many workings as buffers
}

ReadAhead::Filled ReadAhead::exchange(char*& buffer, const std::function<void()>& before_wait) {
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
