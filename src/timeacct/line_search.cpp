#include "timeacct/line_search.hpp"

#include <cstdint>

#include "timeacct/search_expression.hpp"

namespace tollog::timeacct {

// The wider widths, each in a file of its own compiled for its instruction
// set (src/timeacct/CMakeLists.txt).
extern const LineSearch kSse2LineSearch;
extern const LineSearch kAvx2LineSearch;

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

bool has_avx2() noexcept { return __builtin_cpu_supports("avx2"); }

constexpr SearchWidth kAll[] = {SearchWidth::scalar, SearchWidth::sse2, SearchWidth::avx2};

}  // namespace

SearchWidth widest_search_width() noexcept { return has_avx2() ? SearchWidth::avx2 : SearchWidth::sse2; }

const LineSearch& line_search(SearchWidth width) noexcept {
    switch (width) {
        case SearchWidth::scalar:
            return kScalarLineSearch;
        case SearchWidth::sse2:
            return kSse2LineSearch;
        case SearchWidth::avx2:
            break;
    }
    return has_avx2() ? kAvx2LineSearch : kSse2LineSearch;
}

std::span<const SearchWidth> search_widths() noexcept { return {kAll, has_avx2() ? 3u : 2u}; }

}  // namespace tollog::timeacct
