#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace tollog::timeacct {

// Reads up to `size` bytes from the file at its position; 0 at its end. A
// read that has to wait (a FIFO whose writer sends nothing yet, a file not
// in the cache on slow media) first calls `before_wait`, so that what the
// screen holds back is shown before the wait, and then waits in a way that
// a terminating signal ends (ProgramExit). A read that does not wait costs
// what a plain read costs. `name` is for the failure of a read that fails.
//
// A descriptor that is not a regular file must be non-blocking: whether a
// read waits is told by the read itself.
std::size_t read_patiently(int fd, char* into, std::size_t size, const std::function<void()>& before_wait,
                           std::string_view name);

}  // namespace tollog::timeacct
