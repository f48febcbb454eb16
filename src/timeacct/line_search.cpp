#include "timeacct/line_search.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#if defined(__x86_64__)
#include <emmintrin.h>
#define TOLLOG_X86_WIDTHS 1
#endif

#include "timeacct/search_expression.hpp"

namespace tollog::timeacct {

#ifdef TOLLOG_X86_WIDTHS
// In a file of its own, compiled for AVX2 (src/timeacct/CMakeLists.txt).
extern const LineSearch kAvx2LineSearch;
#endif

namespace {

// One byte at a time, as a vector of one byte: a mark is 0xFF or 0.
struct Scalar {
    typedef unsigned char Vec __attribute__((vector_size(1)));
    static Vec eq(Vec v, char c) { return v[0] == static_cast<unsigned char>(c) ? Vec{0xFF} : Vec{0}; }
    static std::uint64_t bits(Vec marks) { return marks[0] & 1u; }
};

constexpr LineSearch kScalarLineSearch = search_expression::search_of<Scalar>(SearchWidth::scalar);

#ifdef TOLLOG_X86_WIDTHS
// 16 bytes at a time, with the SSE2 that every x86-64 processor has.
struct Sse2 {
    using Vec = __m128i;
    static Vec eq(Vec v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
    static std::uint64_t bits(Vec marks) { return static_cast<std::uint32_t>(_mm_movemask_epi8(marks)); }
};

constexpr LineSearch kSse2LineSearch = search_expression::search_of<Sse2>(SearchWidth::sse2);
#endif

// The searches of this build, in the order of SearchWidth. Elsewhere than on
// x86-64 the search runs one byte at a time: the same answers, without the
// vector widths.
constexpr const LineSearch* kSearches[] = {
    &kScalarLineSearch,
#ifdef TOLLOG_X86_WIDTHS
    &kSse2LineSearch,
    &kAvx2LineSearch,
#endif
};
constexpr SearchWidth kAll[] = {SearchWidth::scalar, SearchWidth::sse2, SearchWidth::avx2};

}  // namespace

std::span<const SearchWidth> search_widths() noexcept {
#ifdef TOLLOG_X86_WIDTHS
    if (!__builtin_cpu_supports("avx2")) return {kAll, 2};
#endif
    return {kAll, std::size(kSearches)};
}

SearchWidth widest_search_width() noexcept { return search_widths().back(); }

const LineSearch& line_search(SearchWidth width) noexcept {
    return *kSearches[std::min(static_cast<std::size_t>(width), search_widths().size() - 1)];
}

}  // namespace tollog::timeacct
