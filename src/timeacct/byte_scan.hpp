#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace tollog::timeacct {

// The line reader looks at its buffer 64 bytes at a time, one bit per byte,
// for the few bytes that matter to a line: CR, LF, NUL and 26. A buffer is
// allocated in whole blocks so that a block may be loaded where the data
// ends part-way through it, and with one readable byte before its start,
// so that each byte can be looked at together with the one before it.
inline constexpr std::size_t kScanBlock = 64;

// The CR, NUL and 26 bits of the 64 bytes at p.
std::uint64_t special_mask(const char* p) noexcept;

// special_mask of each of `blocks` blocks from p, with the widest vectors
// the processor has.
void special_masks(const char* p, std::size_t blocks, std::uint64_t* masks) noexcept;

// The bits of one block, each byte judged with the byte before it.
struct BlockBits {
    std::uint64_t candidates;  // after a CR or an LF, and the first byte
    std::uint64_t odd;         // NUL, 26, or LF not after a CR
    std::uint64_t cr;
};

// The bits of each of `blocks` blocks from p for lines beginning with
// `first`, with the widest vectors the processor has. p[-1] must be
// readable.
void block_bits(const char* p, std::size_t blocks, char first, BlockBits* bits) noexcept;

// Where a skip over lines stopped: the next line to read starts at `pos`,
// after the LF of a line end still to come when `lf_pending`. When that
// line was found whole among plain bytes, `line_end` is the CR that ends
// it; otherwise it is SIZE_MAX and the line is to be read by the rules.
struct SkipStop {
    std::size_t pos;
    bool lf_pending = false;
    std::size_t line_end = SIZE_MAX;
};

// The bits of the block a skip looked at last, for the skip that follows:
// where lines are short, the next one starts in the same block. Worked out
// for one first byte and one stretch of data; forget() whenever the bytes
// or their end change.
struct KeptBlock {
    std::size_t block = SIZE_MAX;
    char first = 0;
    std::uint64_t candidates = 0;  // line starts holding the first byte
    std::uint64_t odd = 0;         // NUL, 26, and LF not after a CR
    std::uint64_t cr = 0;

    void forget() noexcept { block = SIZE_MAX; }
};

// From `from`, the start of a line in bytes[0, end), to the first line
// start whose first byte is `first`; or, where lines must be read one by
// one (a NUL, a 26, an LF not after a CR, or the end of the data), to the
// last line start before that place. Every line passed over begins with a
// byte other than `first`. bytes[-1] must be readable.
SkipStop skip_lines(const char* bytes, std::size_t from, std::size_t end, char first, KeptBlock& kept) noexcept;

// The quick case of skip_lines, inline for the reader: the kept block
// already shows, from `from` on, the next wanted line start and the CR that
// ends it, with no odd byte before them. False in every other case, which
// skip_lines then works out.
inline bool skip_in_kept_block(const char* bytes, std::size_t from, char first, const KeptBlock& kept,
                               SkipStop& stop) noexcept {
    const std::size_t block = from / kScanBlock;
    if (kept.block != block || kept.first != first) return false;
    const auto offset = static_cast<unsigned>(from % kScanBlock);
    // The line at `from` itself is judged by its byte: the one before it
    // may lie outside the data.
    const std::uint64_t at_from = bytes[from] == first ? std::uint64_t{1} << offset : 0;
    const std::uint64_t events = ((kept.candidates | kept.odd) & (~std::uint64_t{0} << offset)) | at_from;
    if (events == 0) return false;
    const auto start = static_cast<unsigned>(std::countr_zero(events));
    if ((kept.odd >> start) & 1) return false;
    const std::uint64_t stops = (kept.cr | kept.odd) & ((~std::uint64_t{0} << start) << 1);
    if (stops == 0) return false;
    const auto end = static_cast<unsigned>(std::countr_zero(stops));
    if (((kept.cr >> end) & 1) == 0) return false;
    stop = {block * kScanBlock + start, false, block * kScanBlock + end};
    return true;
}

}  // namespace tollog::timeacct
