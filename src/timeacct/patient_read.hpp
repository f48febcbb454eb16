#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace tollog::timeacct {

// Reads up to `size` bytes from the file at its position; 0 at its end. A
// FIFO ends once a writer has come and all writers have gone, as for a
// reader that waited for a writer at the open. A read that has to wait (a
// FIFO without a writer yet or whose writer sends nothing, a file not in
// the cache on slow media) first calls `before_wait`, so that what the
// screen holds back is shown before the wait, and then waits in a way that
// a terminating signal ends (ProgramExit). A read that does not wait costs
// what a plain read costs. `name` is for the failure of a read that fails.
//
// A descriptor that is not a regular file must be non-blocking: whether a
// read waits is told by the read itself.
std::size_t read_patiently(int fd, char* into, std::size_t size, const std::function<void()>& before_wait,
                           std::string_view name);

}  // namespace tollog::timeacct
