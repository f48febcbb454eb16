#include "timeacct/read_ahead.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/eventfd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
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

struct ReadAhead::Shared {
    enum class State { free, reading, read, held };
    struct Buffer {
        std::unique_ptr<char[]> storage;
        State state = State::free;
        std::size_t got = 0;
        int error = 0;
    };

    Shared(int fd, std::size_t storage, std::size_t offset, std::size_t capacity, std::string name,
           ReadCall read);
    void read_ahead(std::stop_token stop);

    // A descriptor of its own, so that a thread let go never reads from a
    // number that the source's closing has freed for another file.
    const FileDescriptor fd_;
    const ReadCall read_call_;
    const std::size_t offset_;
    const std::size_t capacity_;
    const std::string name_;
    FileDescriptor done_;  // an eventfd, counted up for a source that waits
    std::mutex mutex_;
    std::condition_variable_any freed_;
    std::array<Buffer, kBuffers> buffers_;  // under the lock, as is what follows
    std::size_t next_taken_ = 0;
    bool waited_for_ = false;
    bool in_read_ = false;
};

bool ReadAhead::has_a_second_processor() noexcept {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) >= 2;
}

ReadAhead::ReadAhead(int fd, std::size_t storage, std::size_t offset, std::size_t capacity, std::string name,
                     ReadCall read)
    : shared_(std::make_shared<Shared>(fd, storage, offset, capacity, std::move(name), read)) {
    thread_ = terminal::start_thread_without_signals(
        [shared = shared_](std::stop_token stop) { shared->read_ahead(std::move(stop)); });
}

ReadAhead::Shared::Shared(int fd, std::size_t storage, std::size_t offset, std::size_t capacity,
                          std::string name, ReadCall read)
    : fd_(::fcntl(fd, F_DUPFD_CLOEXEC, 0)),
      read_call_(read),
      offset_(offset),
      capacity_(capacity),
      name_(std::move(name)),
      done_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!fd_.valid()) throw std::system_error(errno, std::generic_category(), "dup");
    if (!done_.valid()) throw std::system_error(errno, std::generic_category(), "eventfd");
    for (Buffer& buffer : buffers_) buffer.storage.reset(new char[storage]);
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
        char* const into = buffer.storage.get() + offset_;
        lock.unlock();
        ssize_t got;
        do got = read_call_(fd_.get(), into, capacity_);
        while (got < 0 && errno == EINTR);
        const int error = got < 0 ? errno : 0;
        lock.lock();
        in_read_ = false;
        buffer.got = got < 0 ? 0 : static_cast<std::size_t>(got);
        buffer.error = error;
        buffer.state = State::read;
        if (waited_for_) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t counted = ::write(done_.get(), &one, sizeof one);
        }
        if (got <= 0) return;  // the end of the file, or a failure: nothing more to read
    }
}

char* ReadAhead::take(std::size_t& got, const std::function<void()>& before_wait) {
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex_);
    Shared::Buffer& next = s.buffers_[s.next_taken_];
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
    if (next.error != 0) throw_system_failure(next.error, "cannot read", s.name_);
    next.state = Shared::State::held;
    s.next_taken_ = (s.next_taken_ + 1) % kBuffers;
    got = next.got;
    return next.storage.get() + s.offset_;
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
