#pragma once

#include <cstddef>
#include <cstdint>

namespace tollog::timeacct {

// The line reader looks at its buffer 64 bytes at a time, one bit per byte,
// for the few bytes that matter to a line: CR, LF, NUL and 26. A buffer is
// allocated in whole blocks so that a block may be loaded where the data
// ends part-way through it.
inline constexpr std::size_t kScanBlock = 64;

// The CR, NUL and 26 bits of the 64 bytes at p.
std::uint64_t special_mask(const char* p) noexcept;

// special_mask of each of `blocks` blocks from p, with the widest vectors
// the processor has.
void special_masks(const char* p, std::size_t blocks, std::uint64_t* masks) noexcept;

// Where a skip over lines stopped: the next line to read starts at `pos`,
// after the LF of a line end still to come when `lf_pending`. When that
// line was found whole among plain bytes, `line_end` is the CR that ends
// it; otherwise it is SIZE_MAX and the line is to be read by the rules.
struct SkipStop {
    std::size_t pos;
    bool lf_pending = false;
    std::size_t line_end = SIZE_MAX;
};

// From `from`, the start of a line in bytes[0, end), to the first line
// start whose first byte is `first`; or, where lines must be read one by
// one (a NUL, a 26, an LF not after a CR, or the end of the data), to the
// last line start before that place. Every line passed over begins with a
// byte other than `first`.
SkipStop skip_lines(const char* bytes, std::size_t from, std::size_t end, char first) noexcept;

}  // namespace tollog::timeacct
