#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tollog::timeacct {

// The line reader looks at its buffer 64 bytes at a time, one bit per
// byte, for the few bytes that matter to the line rules. Each byte is
// judged together with the byte before it, so a block is loaded with one
// readable byte in front of it.
inline constexpr std::size_t kScanBlock = 64;

// One block as the line rules see it. Where the bytes are plain (no bit in
// `odd`), every CR ends a line and every `starts` bit is the first byte of
// a line; wherever `odd` has a bit, the lines must be read by the rules
// byte by byte.
struct BlockClass {
    std::uint64_t starts = 0;         // the byte before is a CR or an LF
    std::uint64_t leads[2] = {0, 0};  // starts that hold the first and the second byte asked for
    std::uint64_t cr = 0;             // CR
    std::uint64_t odd = 0;            // NUL, 26, or an LF that does not follow a CR
    std::uint64_t stops = 0;          // CR, NUL, 26: where a line's text is interrupted
};

// What plain_pairs hands its pairs of lines to.
class LinePairSink {
public:
    // Whether a line that begins with the first byte sought begins a pair.
    virtual bool begins_pair(std::string_view line) = 0;
    // A pair: the line that begins it and the first line after that one
    // that begins with the second byte sought; both lie whole in the data
    // until the call returns.
    virtual void pair(std::string_view first_line, std::string_view last_line) = 0;

protected:
    ~LinePairSink() = default;
};

// Where plain_pairs stopped: the line start after the last line done with,
// and the pairs handed on.
struct PairScan {
    std::size_t count = 0;
    std::size_t resume = 0;
};

// The bytes of a pair's window: two blocks from the start of its first line.
inline constexpr std::size_t kPairWindow = 2 * kScanBlock;

// Where plain_lines stopped.
struct LineScan {
    enum class Stop {
        room,  // as many lines as asked for were found
        line,  // at a line (`line`) that is not whole and plain within two blocks
        odd,   // at an odd byte (`line`)
        end,   // at the end of the data
    };
    std::size_t count = 0;     // lines found
    std::size_t last_end = 0;  // the CR of the last of them
    Stop stop = Stop::end;
    std::size_t line = 0;  // where the scan stopped at a line or an odd byte
};

// Words of mark_busy_blocks' bits for `blocks` blocks.
constexpr std::size_t busy_block_words(std::size_t blocks) { return (blocks + 63) / 64; }

// The ways of working the blocks out: with 64-byte vectors (AVX-512), with
// 32-byte vectors (AVX2), with 16-byte vectors (SSE2), or a byte at a
// time. They give the same bits; the widest the processor has is used, and
// tests pick each in turn.
enum class ScanWidth { scalar, sse2, avx2, avx512 };
inline constexpr std::size_t kScanWidths = 4;

struct BlockScanner {
    ScanWidth width;
    // The classes of `count` blocks from p, their leads for the bytes
    // `first` and `second`; p[-1] must be readable.
    void (*classify)(const char* p, std::size_t count, const char (&firsts)[2], BlockClass* out) noexcept;
    // The first byte of [from, end) of `data` that is a byte `first` after
    // a CR or an LF, or an odd byte; `end` when there is none. data[-1] and
    // the whole block that holds byte end - 1 must be readable. Where
    // `busy_blocks` is given (mark_busy_blocks of `first`, for the blocks up
    // to the one that holds end - 1), the blocks whose bit is clear are
    // passed over unread.
    std::size_t (*next_busy)(const char* data, std::size_t from, std::size_t end, char first,
                             const std::uint64_t* busy_blocks) noexcept;
    // One bit for each of the `blocks` blocks of data, in words of 64
    // blocks: set where next_busy may find a busy byte for `first` in the
    // block, clear where it finds none. The first block's bit is always set,
    // as the byte before the data may not be there yet. data[-1] and the
    // whole of the last block must be readable.
    void (*mark_busy_blocks)(const char* data, std::size_t blocks, char first, std::uint64_t* bits) noexcept;
    // From the line start `from` on, the lines of data[from, end) that
    // begin with `first`, each whole and plain: its CR in its own block or
    // the next, and no odd byte before it (the line at `from` is one where
    // `from_is_wanted` says so). Up to `room` of them go to `lines`, in
    // order; the scan stops at the first odd byte, or at the first wanted
    // line that is not so. data[-1] and the whole block that holds byte
    // end - 1 must be readable.
    LineScan (*plain_lines)(const char* data, std::size_t from, std::size_t end, char first,
                            bool from_is_wanted, std::string_view* lines, std::size_t room) noexcept;
    // From the line start `from` on, each line of data[from, end) that
    // begins with `first` and that the sink takes for the start of a pair,
    // with the next line after it that begins with `then`, where both and
    // the lines between lie plain within kPairWindow bytes of the first's
    // start; the other lines are passed over. The scan stops at an odd byte
    // or a pair that is not so. data[-1] and kPairWindow bytes past every
    // byte must be readable. `busy_blocks` as for next_busy.
    PairScan (*plain_pairs)(const char* data, std::size_t from, std::size_t end, char first, char then,
                            const std::uint64_t* busy_blocks, LinePairSink& sink);
    // The first of the blocks [block, blocks) that holds a CR, NUL or 26;
    // `blocks` when none does.
    std::size_t (*next_stop)(const char* data, std::size_t block, std::size_t blocks) noexcept;
};

// The widest width this processor runs.
ScanWidth widest_scan_width() noexcept;
// The scanner of a width; a width the processor lacks gives the widest it has.
const BlockScanner& block_scanner(ScanWidth width) noexcept;
// Every width this processor runs, narrowest first.
std::size_t scan_widths(ScanWidth (&widths)[kScanWidths]) noexcept;

}  // namespace tollog::timeacct
