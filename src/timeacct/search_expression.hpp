#pragma once

// The search of line_search.hpp stated once, for the vector operations of
// any width. Each width's file instantiates it with its own operations V:
//
//   V::Vec          1, 16 or 32 bytes, or the marks of a compare; |, & and ~
//                   work on it bit by bit (GCC's vector extensions)
//   V::eq(v, c)     marks where a byte of v is c: all its bits set, or none
//   V::bits(m)      the marks as the low bits of a word, a bit a byte
//
// The compare is each width's own: == on the intrinsics' types compares
// 64-bit lanes. The search uses nothing but the language and those
// operations, so that a width compiled for a wider instruction set shares no
// code with the others.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "timeacct/line_search.hpp"

namespace tollog::timeacct::search_expression {

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr char kNul = '\0';

inline std::size_t lowest(std::uint64_t bits) { return static_cast<std::size_t>(__builtin_ctzll(bits)); }

// The bytes of a Vec at p.
template <class V>
inline typename V::Vec load(const char* p) {
    typename V::Vec bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

// The bytes at p that are `first` at a line start or odd (line_search.hpp):
// the one expression of the search. Each byte is judged with the byte before
// it, p[-1] for the first.
template <class V>
inline std::uint64_t hits(const char* p, char first) {
    std::uint64_t out = 0;
    for (std::size_t k = 0; k < kSearchBlock; k += sizeof(typename V::Vec)) {
        const auto byte = load<V>(p + k);
        const auto before = load<V>(p - 1 + k);
        const auto cr_before = V::eq(before, kCr);
        const auto line_start = cr_before | V::eq(before, kLf);
        const auto odd = V::eq(byte, kNul) | V::eq(byte, kEndOfFile) | (~cr_before & V::eq(byte, kLf));
        out |= V::bits((V::eq(byte, first) & line_start) | odd) << k;
    }
    return out;
}

// The bytes at p that are one of kSought: the CRs that end the lines
// wanted_lines takes, or the bytes that can end a line or change it.
template <class V, char... kSought>
inline std::uint64_t any_of(const char* p) {
    std::uint64_t out = 0;
    for (std::size_t k = 0; k < kSearchBlock; k += sizeof(typename V::Vec)) {
        const auto byte = load<V>(p + k);
        out |= V::bits((V::eq(byte, kSought) | ...)) << k;
    }
    return out;
}

// The first byte of [from, end) that `marks` (a block's marks) marks; `end`
// when there is none.
template <class Marks>
std::size_t first_marked(const char* data, std::size_t from, std::size_t end, Marks marks) {
    for (std::size_t at = from; at < end; at += kSearchBlock) {
        if (const std::uint64_t found = marks(data + at)) {
            const std::size_t first = at + lowest(found);
            return first < end ? first : end;
        }
    }
    return end;
}

template <class V>
std::size_t next_hit(const char* data, std::size_t from, std::size_t end, char first) {
    return first_marked(data, from, end, [first](const char* p) { return hits<V>(p, first); });
}

template <class V, char... kSought>
std::size_t next_of(const char* data, std::size_t from, std::size_t end) {
    return first_marked(data, from, end, [](const char* p) { return any_of<V, kSought...>(p); });
}

// Every hit of a block is taken in turn; a wanted line's end is the first CR
// after it, from the same block's CRs or a later block's, and any hit before
// that CR is an odd byte inside the line (a line start needs a CR or an LF
// before it, and an LF inside a line is a lone one).
template <class V>
WantedScan wanted_lines(const char* data, std::size_t from, std::size_t end, char first, LineSpan* out,
                        std::size_t room) {
    WantedScan scan{0, from};
    if (room == 0 || from >= end) return scan;
    std::size_t at = from;
    std::uint64_t found = hits<V>(data + at, first);
    std::uint64_t ends = any_of<V, kCr>(data + at);
    // The marks of the block after; false at the end of the data.
    const auto next_block = [&] {
        at += kSearchBlock;
        if (at >= end) return false;
        found = hits<V>(data + at, first);
        ends = any_of<V, kCr>(data + at);
        return true;
    };
    for (;;) {
        while (found == 0)
            if (!next_block()) return scan;
        const std::size_t start = at + lowest(found);
        if (start >= end || data[start] != first) return scan;  // an odd byte: the reader's
        found &= found - 1;
        std::uint64_t after = ends & (~std::uint64_t{0} << (start - at));
        while (after == 0) {
            if (found != 0) return scan;     // an odd byte inside the line
            if (!next_block()) return scan;  // the buffer cuts the line
            after = ends;
        }
        const std::uint64_t cr = after & (~after + 1);
        const std::size_t line_end = at + lowest(cr);
        if (line_end >= end || (found & (cr - 1)) != 0) return scan;
        out[scan.count++] = {data + start, line_end - start};
        scan.next = line_end + 1;
        if (scan.count == room) return scan;
    }
}

template <class V>
constexpr LineSearch search_of(SearchWidth width) {
    return {width, &next_hit<V>, &next_of<V, kCr, kLf, kNul, kEndOfFile>, &next_of<V, kCr, kNul, kEndOfFile>,
            &wanted_lines<V>};
}

}  // namespace tollog::timeacct::search_expression
