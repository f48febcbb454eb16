// The search 16 bytes at a time, with the SSE2 that every x86-64 processor
// has.
#include <emmintrin.h>

#include "timeacct/search_expression.hpp"

namespace tollog::timeacct {
namespace {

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

}  // namespace

extern const LineSearch kSse2LineSearch = search_expression::search_of<Sse2>(SearchWidth::sse2);

}  // namespace tollog::timeacct
