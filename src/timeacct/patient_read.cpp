#include "timeacct/patient_read.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/process/termination_check.hpp"
#include "timeacct/file_descriptor.hpp"
#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {
namespace {

// A FIFO opened without waiting reads as ended (0) until a writer comes.
// The FIFO tells a reader that has not met a writer yet from one whose
// writers have all gone: only the latter sees POLLHUP. So 0 from a FIFO
// that shows neither data nor a hang-up means no writer has come yet,
// and the reader waits for one, as a blocking open would.
bool awaits_first_writer(int fd) noexcept {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return false;
    pollfd look{fd, POLLIN, 0};
    const int ready = ::poll(&look, 1, 0);
    return ready == 0 || (ready < 0 && errno == EINTR);
}

}  // namespace

std::size_t read_patiently(int fd, char* into, std::size_t size, const std::function<void()>& before_wait,
                           std::string_view name) {
    const iovec into_buffer{into, size};
    // From a regular file, a read that does not wait is one that the cache
    // can serve: RWF_NOWAIT says EAGAIN where the disk would be waited for.
    bool try_without_waiting = true;
    for (;;) {
        const ssize_t got =
            try_without_waiting ? ::preadv2(fd, &into_buffer, 1, -1, RWF_NOWAIT) : ::read(fd, into, size);
        if (got > 0 || (got == 0 && (size == 0 || !awaits_first_writer(fd))))
            return static_cast<std::size_t>(got);
        if (got == 0) {
            if (before_wait) before_wait();
            terminal::wait_until_readable(fd);
            continue;
        }
        const int error = errno;
        if (error == EINTR) {
            terminal::end_if_terminated();
        } else if (try_without_waiting && (error == EOPNOTSUPP || error == EINVAL)) {
            // A file or kernel without the flag: a plain read tells, as a
            // non-blocking descriptor's EAGAIN.
            try_without_waiting = false;
        } else if (error == EAGAIN || error == EWOULDBLOCK) {
            if (before_wait) before_wait();
            terminal::end_if_terminated();
            if (is_regular_file(fd))
                try_without_waiting = false;  // the read from the disk, waited for
            else
                terminal::wait_until_readable(fd);
        } else {
            throw_system_failure(error, "cannot read", name);
        }
    }
}

}  // namespace tollog::timeacct
