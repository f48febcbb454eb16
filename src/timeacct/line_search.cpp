#include "timeacct/line_search.hpp"

#include <cstdint>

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

// One byte at a time: a mark is 0xFF or 0.
struct Scalar {
    using Vec = std::uint8_t;
    static constexpr std::size_t kBytes = 1;
    static Vec load(const char* p) { return static_cast<Vec>(*p); }
    static Vec splat(char c) { return static_cast<Vec>(c); }
    static Vec eq(Vec a, Vec b) { return a == b ? Vec{0xFF} : Vec{0}; }
    static Vec either(Vec a, Vec b) { return static_cast<Vec>(a | b); }
    static Vec both(Vec a, Vec b) { return static_cast<Vec>(a & b); }
    static Vec only_second(Vec a, Vec b) { return static_cast<Vec>(~a & b); }
    static std::uint64_t bits(Vec marks) { return marks & 1u; }
};

constexpr LineSearch kScalarLineSearch = search_expression::search_of<Scalar>(SearchWidth::scalar);
constexpr SearchWidth kAll[] = {SearchWidth::scalar, SearchWidth::sse2, SearchWidth::avx2};

#ifdef TOLLOG_X86_WIDTHS
// 16 bytes at a time, with the SSE2 that every x86-64 processor has.
struct Sse2 {
    using Vec = __m128i;
    static constexpr std::size_t kBytes = 16;
    static Vec load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Vec splat(char c) { return _mm_set1_epi8(c); }
    static Vec eq(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
    static Vec either(Vec a, Vec b) { return _mm_or_si128(a, b); }
    static Vec both(Vec a, Vec b) { return _mm_and_si128(a, b); }
    static Vec only_second(Vec a, Vec b) { return _mm_andnot_si128(a, b); }
    static std::uint64_t bits(Vec marks) { return static_cast<std::uint32_t>(_mm_movemask_epi8(marks)); }
};

constexpr LineSearch kSse2LineSearch = search_expression::search_of<Sse2>(SearchWidth::sse2);

bool has_avx2() noexcept { return __builtin_cpu_supports("avx2"); }
#endif

}  // namespace

// Elsewhere than on x86-64 the search runs one byte at a time: the same
// answers, without the vector widths.
#ifdef TOLLOG_X86_WIDTHS

SearchWidth widest_search_width() noexcept { return has_avx2() ? SearchWidth::avx2 : SearchWidth::sse2; }

const LineSearch& line_search(SearchWidth width) noexcept {
    if (width == SearchWidth::scalar) return kScalarLineSearch;
    return width == SearchWidth::avx2 && has_avx2() ? kAvx2LineSearch : kSse2LineSearch;
}

std::span<const SearchWidth> search_widths() noexcept { return {kAll, has_avx2() ? 3u : 2u}; }
#else
SearchWidth widest_search_width() noexcept { return SearchWidth::scalar; }

const LineSearch& line_search(SearchWidth) noexcept { return kScalarLineSearch; }

std::span<const SearchWidth> search_widths() noexcept { return {kAll, 1u}; }
#endif

}  // namespace tollog::timeacct
