#include "timeacct/read_ahead.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/eventfd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include "terminal/process/termination_check.hpp"
#include "terminal/process/thread_without_signals.hpp"
#include "timeacct/file_descriptor.hpp"
#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {

// No deadlock: the thread waits only for the next buffer in the ring to be
// free, the line source only for the next one to be read. The source holds
// at most two buffers (the one it works on and, while it takes the next,
// the one before), so of kBuffers >= 3 the thread always has one more to
// read into unless the source has buffers read and waiting; and a buffer
// read is told through the eventfd whenever the source waits for it. Each
// waits only on what the other is certain to do next.
static_assert(ReadAhead::kBuffers >= 3);

namespace {

// A read and its search take some tens of microseconds. Where the line
// source goes faster than the thread it would sleep and be woken once a
// buffer, and a wake-up costs it more than the rest of the wait: it looks
// for the buffer this long before it sleeps.
constexpr auto kLookBeforeSleep = std::chrono::microseconds(200);

void pause() noexcept {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

struct ReadAhead::Shared {
    enum class State { free, reading, read, held };
    struct Buffer {
        std::unique_ptr<char[]> storage;
        std::unique_ptr<LineSpan[]> lines;  // kFoundRoom of them, where lines are wanted
        State state = State::free;
        int error = 0;
        Taken taken{};
    };

    Shared(int fd, Setup setup);
    void read_ahead(std::stop_token stop);
    void find_wanted_lines(Buffer& buffer, std::size_t got) const;
    void look_before_sleep(std::size_t reads_seen) const;

    // A descriptor of its own, so that a thread let go never reads from a
    // number that the source's closing has freed for another file.
    const FileDescriptor fd_;
    const Setup setup_;
    FileDescriptor done_;  // an eventfd, counted up for a source that waits
    std::mutex mutex_;
    std::condition_variable_any freed_;
    std::array<Buffer, kBuffers> buffers_;  // under the lock, as is what follows
    std::size_t next_taken_ = 0;
    bool waited_for_ = false;
    bool in_read_ = false;
    std::atomic<std::size_t> reads_{0};  // buffers read, for a look without the lock
};

bool ReadAhead::has_a_second_processor() noexcept {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) >= 2;
}

ReadAhead::ReadAhead(int fd, Setup setup) : shared_(std::make_shared<Shared>(fd, std::move(setup))) {
    thread_ = terminal::start_thread_without_signals(
        [shared = shared_](std::stop_token stop) { shared->read_ahead(std::move(stop)); });
}

ReadAhead::Shared::Shared(int fd, Setup setup)
    : fd_(::fcntl(fd, F_DUPFD_CLOEXEC, 0)),
      setup_(std::move(setup)),
      done_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!fd_.valid()) throw std::system_error(errno, std::generic_category(), "dup");
    if (!done_.valid()) throw std::system_error(errno, std::generic_category(), "eventfd");
    for (Buffer& buffer : buffers_) {
        buffer.storage.reset(new char[setup_.storage]);
        if (setup_.wanted != 0) buffer.lines.reset(new LineSpan[kFoundRoom]);
    }
}

ReadAhead::~ReadAhead() {
    bool in_read = false;
    {
        const std::lock_guard lock(shared_->mutex_);
        in_read = shared_->in_read_;
        thread_.request_stop();
    }
    // Otherwise it is asleep or about to look at the stop, and ends at once.
    if (in_read) thread_.detach();
}

void ReadAhead::Shared::read_ahead(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (std::size_t next = 0;; next = (next + 1) % kBuffers) {
        Buffer& buffer = buffers_[next];
        freed_.wait(lock, stop, [&] { return buffer.state == State::free; });
        if (stop.stop_requested()) return;
        buffer.state = State::reading;
        in_read_ = true;
        char* const into = buffer.storage.get() + setup_.offset;
        lock.unlock();
        ssize_t got;
        do got = setup_.read(fd_.get(), into, setup_.capacity);
        while (got < 0 && errno == EINTR);
        buffer.error = got < 0 ? errno : 0;
        find_wanted_lines(buffer, got < 0 ? 0 : static_cast<std::size_t>(got));
        lock.lock();
        in_read_ = false;
        buffer.state = State::read;
        reads_.fetch_add(1, std::memory_order_release);
        if (waited_for_) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t counted = ::write(done_.get(), &one, sizeof one);
        }
        if (got <= 0) return;  // the end of the file, or a failure: nothing more to read
    }
}

// The line source's search over the first half of the buffer, started after
// its first CR: up to there the line source has bytes the thread has not
// (the line the buffer before cut), and a line start must follow a CR or an
// LF. The line source searches the rest itself: with the whole search here
// the thread is the slower stage (bench/RESULTS.md).
void ReadAhead::Shared::find_wanted_lines(Buffer& buffer, std::size_t got) const {
    char* const data = buffer.storage.get() + setup_.offset;
    Taken& taken = buffer.taken;
    taken = {data, got, {}, got, got};
    if (setup_.wanted == 0 || got == 0) return;
    std::memset(data + got, kSearchSlackByte, kSearchSlack);
    const std::size_t first_cr = setup_.search->next_rule_byte(data, 0, got);
    if (first_cr == got || data[first_cr] != '\r') return;
    taken.from = first_cr + 1;
    const WantedScan scan =
        setup_.search->wanted_lines(data, taken.from, got / 2, setup_.wanted, buffer.lines.get(), kFoundRoom);
    taken.lines = {buffer.lines.get(), scan.count};
    taken.next = scan.next;
}

void ReadAhead::Shared::look_before_sleep(std::size_t reads_seen) const {
    const auto until = std::chrono::steady_clock::now() + kLookBeforeSleep;
    for (;;) {
        for (int look = 0; look < 64; ++look) {
            if (reads_.load(std::memory_order_acquire) != reads_seen) return;
            pause();
        }
        if (std::chrono::steady_clock::now() >= until) return;
    }
}

ReadAhead::Taken ReadAhead::take(const std::function<void()>& before_wait) {
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex_);
    Shared::Buffer& next = s.buffers_[s.next_taken_];
    if (next.state != Shared::State::read) {
        const std::size_t seen = s.reads_.load(std::memory_order_relaxed);
        lock.unlock();
        s.look_before_sleep(seen);
        lock.lock();
    }
    if (next.state != Shared::State::read) {
        s.waited_for_ = true;
        lock.unlock();
        if (before_wait) before_wait();
        for (;;) {
            terminal::wait_until_readable(s.done_.get());
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = ::read(s.done_.get(), &count, sizeof count);
            lock.lock();
            if (next.state == Shared::State::read) break;
            lock.unlock();
        }
        s.waited_for_ = false;
    }
    if (next.error != 0) throw_system_failure(next.error, "cannot read", s.setup_.name);
    next.state = Shared::State::held;
    s.next_taken_ = (s.next_taken_ + 1) % kBuffers;
    return next.taken;
}

void ReadAhead::give_back() {
    Shared& s = *shared_;
    const std::lock_guard lock(s.mutex_);
    // Buffers are taken in ring order: the one before the last is two back.
    Shared::Buffer& before = s.buffers_[(s.next_taken_ + kBuffers - 2) % kBuffers];
    if (before.state != Shared::State::held) return;  // none yet, or given back
    before.state = Shared::State::free;
    s.freed_.notify_one();
}

}  // namespace tollog::timeacct
