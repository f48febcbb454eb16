#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tollog::timeacct {

// The first stage of reading a large regular file, in a thread of its own:
// the thread reads the file front to back into a fixed ring of buffers, one
// read() per buffer, while the line source works on the buffer before.
// Nothing else is done there, so what each buffer holds does not depend on
// when the thread ran.
class ReadAhead {
public:
    // The read the thread makes (::read); tests put one in its place that
    // never returns, as a stalled file system's does, or one that faults.
    using ReadCall = ssize_t (*)(int fd, void* into, std::size_t size);

    static constexpr std::size_t kBuffers = 4;

    // Each buffer is `storage` bytes; every read puts up to `capacity` bytes
    // at `offset` into it. std::system_error or std::bad_alloc where no
    // thread, descriptor or memory is to be had.
    ReadAhead(int fd, std::size_t storage, std::size_t offset, std::size_t capacity, std::string name,
              ReadCall read);
    // Stops the thread. One that is inside a read is not waited for (a
    // stalled file system may never give it back): it is let go, and ends
    // when its read does, touching only what it shares with no one.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Whether the process may run on two processors at once: on one, the
    // thread would only take turns with the line source.
    static bool has_a_second_processor() noexcept;

    // The next buffer read, in file order: where its bytes begin, and their
    // count in `got` (0 at the end of the file). A read not done yet is
    // waited for, `before_wait` first, and a terminating signal ends the
    // wait (ProgramExit); a read that failed fails here, in its turn. The
    // buffer stays the caller's until give_back.
    char* take(std::size_t& got, const std::function<void()>& before_wait);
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
