// The search 32 bytes at a time. This file alone is compiled for AVX2
// (CMakeLists.txt), and line_search.cpp calls it only where the processor
// has it; it uses nothing but the search expression and the intrinsics, so
// that no code compiled for AVX2 is shared with the rest of the program.
#include "timeacct/search_expression.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

namespace tollog::timeacct {
namespace {

struct Avx2 {
    using Vec = __m256i;
    static Vec eq(Vec v, char c) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)); }
    static std::uint64_t bits(Vec marks) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(marks)); }
};

}  // namespace

extern const LineSearch kAvx2LineSearch = search_expression::search_of<Avx2>(SearchWidth::avx2);

}  // namespace tollog::timeacct

#endif
