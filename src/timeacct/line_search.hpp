#pragma once

#include <cstddef>
#include <span>

// Where the line source must look in its buffer. The search knows nothing of
// the line rules beyond which bytes can matter; whatever it finds, the line
// source decides with the byte-by-byte reader (line_source.hpp), so a fault
// here shows as a difference from that reader on the same bytes.
//
// The search reads the bytes of [from, end) in blocks of kSearchBlock bytes,
// the byte before `from` too; the buffer must be readable kSearchSlack bytes
// past `end`, with no CR, LF, NUL or 26 there.

namespace tollog::timeacct {

// The byte that ends a file wherever it stands (line_source.hpp).
inline constexpr char kEndOfFile = 26;

inline constexpr std::size_t kSearchBlock = 64;
inline constexpr std::size_t kSearchSlack = 2 * kSearchBlock;
// What the slack is filled with: none of CR, LF, NUL and 26.
inline constexpr char kSearchSlackByte = ' ';

// The same search in 1, 16 or 32 bytes at a time; the scalar one is the
// reference the others are tested against.
enum class SearchWidth { scalar, sse2, avx2 };

// A line of the buffer: where it starts and how long it is.
struct LineSpan {
    const char* data;
    std::size_t size;
};

// What wanted_lines found: `count` lines, and the line start after them
// where the line source goes on.
struct WantedScan {
    std::size_t count;
    std::size_t next;
};

struct LineSearch {
    SearchWidth width;
    // The first byte of [from, end) that is `first` at a line start (right
    // after a CR or an LF) or an odd byte (a NUL, a 26, an LF not right after
    // a CR); `end` when there is none.
    std::size_t (*next_hit)(const char* data, std::size_t from, std::size_t end, char first);
    // The first CR, LF, NUL or 26 of [from, end); `end` when there is none.
    std::size_t (*next_stop)(const char* data, std::size_t from, std::size_t end);
    // The first CR, NUL or 26 of [from, end), where the byte-by-byte reader
    // must decide what a byte does; `end` when there is none.
    std::size_t (*next_rule_byte)(const char* data, std::size_t from, std::size_t end);
    // From the line start `from`, the lines that begin with `first` and end
    // with a CR before `end` with no odd byte before that CR, up to `room` of
    // them, each line's end taken from the CRs of the same pass. Stops before
    // the first odd byte or a wanted line that the buffer cuts.
    WantedScan (*wanted_lines)(const char* data, std::size_t from, std::size_t end, char first, LineSpan* out,
                               std::size_t room);
};

// The widest width this processor runs.
SearchWidth widest_search_width() noexcept;
// The search of a width; a width the processor lacks gives the widest it has.
const LineSearch& line_search(SearchWidth width) noexcept;
// Every width this processor runs, narrowest first.
std::span<const SearchWidth> search_widths() noexcept;

}  // namespace tollog::timeacct
