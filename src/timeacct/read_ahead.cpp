#include "timeacct/read_ahead.hpp"

#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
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
      name_(std::move(name)),
      scanner_(scanner),
      done_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      wake_at_(std::max<std::size_t>((spares + 1) / 2, 1)) {
    if (!done_.valid()) throw std::system_error(errno, std::generic_category(), "eventfd");
    const std::size_t words = busy_block_words((capacity_ + kScanBlock - 1) / kScanBlock);
    for (std::size_t i = 0; i < spares; ++i) {
        storages_.emplace_back(new char[layout.storage_size]());
        free_.push_back(storages_.back().get() + layout.offset);
        busy_owners_.push_back(free_.back());
    }
    busy_owners_.push_back(nullptr);
    for (std::size_t i = 0; i <= spares; ++i) busy_blocks_.emplace_back(new std::uint64_t[words]());
    thread_ = terminal::start_thread_without_signals([this](std::stop_token stop) { read_ahead(stop); });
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
        std::uint64_t* const busy_blocks = busy_blocks_of(into);
        lock.unlock();
        ssize_t got;
        do got = ::read(fd_, into, capacity_);
        while (got < 0 && errno == EINTR);
        const int error = got < 0 ? errno : 0;
        const std::size_t bytes = got < 0 ? 0 : static_cast<std::size_t>(got);
        char busy_for = busy_blocks != nullptr ? watched_.load(std::memory_order_relaxed) : 0;
        lock.lock();
        // Marking a buffer takes the thread most of a read's time again: it
        // is done only while the reader has a buffer read to go on with, so
        // that the thread marks as much as the reader leaves it time for.
        if (busy_for != 0 && !read_.empty()) {
            lock.unlock();
            scanner_.mark_busy_blocks(into, (bytes + kScanBlock - 1) / kScanBlock, busy_for, busy_blocks);
            lock.lock();
        } else {
            busy_for = 0;
        }
        read_.push_back({into, bytes, error, busy_for, busy_blocks});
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

std::uint64_t* ReadAhead::busy_blocks_of(const char* buffer) {
    for (std::size_t i = 0; i < busy_owners_.size(); ++i) {
        if (busy_owners_[i] == nullptr) busy_owners_[i] = buffer;
        if (busy_owners_[i] == buffer) return busy_blocks_[i].get();
    }
    return nullptr;  // not reached: there are as many arrays as buffers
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
    return {next.got, next.busy_for, next.busy_blocks};
}

}  // namespace tollog::timeacct
