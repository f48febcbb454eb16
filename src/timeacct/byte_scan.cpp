#include "timeacct/byte_scan.hpp"

#include <algorithm>
#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOLLOG_X86 1
#endif

namespace tollog::timeacct {

namespace {

// The bits of one block that skip_lines needs; `odd` when it may hold a
// NUL or a 26 (their bits, rarely needed, come from special_mask).
struct BlockMasks {
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    std::uint64_t first = 0;
    bool odd = false;
};

[[maybe_unused]] BlockMasks plain_masks(const char* p, char first) noexcept {
    BlockMasks masks;
    for (std::size_t i = 0; i < kScanBlock; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char c = p[i];
        if (c == '\r') masks.cr |= bit;
        if (c == '\n') masks.lf |= bit;
        if (c == first) masks.first |= bit;
        if (c == 0 || c == 26) masks.odd = true;
    }
    return masks;
}

// Where every LF follows a CR and there is no NUL and no 26, every CR ends a
// line and the line starts are the bytes after a CR (or after its LF), so
// whole blocks of lines are judged by their first bytes at once. Inlined
// into each vector width's own copy below.
template <BlockMasks (*masks_of)(const char*, char) noexcept>
[[gnu::always_inline]] inline SkipStop walk(const char* bytes, std::size_t from, std::size_t end, char first) noexcept {
    std::size_t block = from / kScanBlock * kScanBlock;
    std::uint64_t region = ~std::uint64_t{0} << (from - block);
    std::uint64_t known_start = std::uint64_t{1} << (from - block);
    std::uint64_t carry_cr = 0;
    std::uint64_t carry_lf = 0;
    std::size_t last_start = from;
    std::size_t found = SIZE_MAX;  // a line start with the wanted first byte, its end not yet seen
    for (;;) {
        const std::size_t left = end - block;
        if (left < kScanBlock) region &= (std::uint64_t{1} << left) - 1;
        const BlockMasks masks = masks_of(bytes + block, first);
        const std::uint64_t cr = masks.cr & region;
        const std::uint64_t lf = masks.lf & region;
        const std::uint64_t after_cr = (cr << 1) | carry_cr;
        const std::uint64_t after_lf = (lf << 1) | carry_lf;
        const bool odd = masks.odd && (special_mask(bytes + block) & ~masks.cr & region) != 0;
        if (odd || (lf & ~after_cr) != 0) return {found != SIZE_MAX ? found : last_start};
        if (found != SIZE_MAX) {
            if (cr != 0) return {found, false, block + static_cast<std::size_t>(std::countr_zero(cr))};
        } else {
            const std::uint64_t starts = (after_lf | (after_cr & ~lf) | known_start) & region;
            // A CR at a line start ends an empty line: it is no first byte.
            const std::uint64_t candidates = starts & masks.first & ~cr;
            if (candidates != 0) {
                const auto at = static_cast<unsigned>(std::countr_zero(candidates));
                const std::uint64_t later_cr = cr & (~std::uint64_t{1} << at);
                if (later_cr != 0) return {block + at, false, block + static_cast<std::size_t>(std::countr_zero(later_cr))};
                found = block + at;
            } else if (starts != 0) {
                last_start = block + kScanBlock - 1 - static_cast<std::size_t>(std::countl_zero(starts));
            }
        }
        if (left <= kScanBlock) {
            if (found != SIZE_MAX) return {found};
            const std::uint64_t last_byte = std::uint64_t{1} << (left - 1);
            if ((cr & last_byte) != 0) return {end, true};
            return {(lf & last_byte) != 0 ? end : last_start};
        }
        carry_cr = cr >> 63;
        carry_lf = lf >> 63;
        known_start = 0;
        region = ~std::uint64_t{0};
        block += kScanBlock;
    }
}

#if defined(TOLLOG_X86)

std::uint64_t bits16(__m128i hits) noexcept {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))};
}

BlockMasks sse2_masks(const char* p, char first) noexcept {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    auto equal = [&](__m128i wanted) {
        return bits16(_mm_cmpeq_epi8(v0, wanted)) | bits16(_mm_cmpeq_epi8(v1, wanted)) << 16 |
               bits16(_mm_cmpeq_epi8(v2, wanted)) << 32 | bits16(_mm_cmpeq_epi8(v3, wanted)) << 48;
    };
    auto odd = [](__m128i v) {
        return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(26)), _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    };
    BlockMasks masks;
    masks.cr = equal(_mm_set1_epi8('\r'));
    masks.lf = equal(_mm_set1_epi8('\n'));
    masks.first = equal(_mm_set1_epi8(first));
    masks.odd = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(odd(v0), odd(v1)), _mm_or_si128(odd(v2), odd(v3)))) != 0;
    return masks;
}

__attribute__((target("avx2"))) std::uint64_t bits32(__m256i hits) noexcept {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))};
}

__attribute__((target("avx2"))) std::uint64_t equal64(__m256i low, __m256i high, char c) noexcept {
    const __m256i wanted = _mm256_set1_epi8(c);
    return bits32(_mm256_cmpeq_epi8(low, wanted)) | bits32(_mm256_cmpeq_epi8(high, wanted)) << 32;
}

__attribute__((target("avx2"))) __m256i odd32(__m256i v) noexcept {
    return _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(26)), _mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
}

__attribute__((target("avx2"))) BlockMasks avx2_masks(const char* p, char first) noexcept {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    BlockMasks masks;
    masks.cr = equal64(low, high, '\r');
    masks.lf = equal64(low, high, '\n');
    masks.first = equal64(low, high, first);
    const __m256i any = _mm256_or_si256(odd32(low), odd32(high));
    masks.odd = !_mm256_testz_si256(any, any);
    return masks;
}

void special_masks_sse2(const char* p, std::size_t blocks, std::uint64_t* masks) noexcept {
    for (std::size_t b = 0; b < blocks; ++b) masks[b] = special_mask(p + b * kScanBlock);
}

__attribute__((target("avx2"))) std::uint64_t special32(__m256i v) noexcept {
    return bits32(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')), odd32(v)));
}

__attribute__((target("avx2"))) void special_masks_avx2(const char* p, std::size_t blocks,
                                                        std::uint64_t* masks) noexcept {
    for (std::size_t b = 0; b < blocks; ++b) {
        const char* block = p + b * kScanBlock;
        masks[b] = special32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block))) |
                   special32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32))) << 32;
    }
}

SkipStop skip_sse2(const char* bytes, std::size_t from, std::size_t end, char first) noexcept {
    return walk<sse2_masks>(bytes, from, end, first);
}

__attribute__((target("avx2"), flatten)) SkipStop skip_avx2(const char* bytes, std::size_t from, std::size_t end,
                                                            char first) noexcept {
    return walk<avx2_masks>(bytes, from, end, first);
}

using Skipper = SkipStop (*)(const char*, std::size_t, std::size_t, char) noexcept;
using Masker = void (*)(const char*, std::size_t, std::uint64_t*) noexcept;

bool has_avx2() noexcept { return __builtin_cpu_supports("avx2"); }

#endif

}  // namespace

std::uint64_t special_mask(const char* p) noexcept {
#if defined(TOLLOG_X86)
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                       _mm_cmpeq_epi8(v, _mm_set1_epi8(26))),
                                          _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        mask |= bits16(hits) << (16 * part);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < kScanBlock; ++i) {
        const char c = p[i];
        if (c == '\r' || c == 26 || c == 0) mask |= std::uint64_t{1} << i;
    }
    return mask;
#endif
}

void special_masks(const char* p, std::size_t blocks, std::uint64_t* masks) noexcept {
#if defined(TOLLOG_X86)
    static const Masker work_out = has_avx2() ? special_masks_avx2 : special_masks_sse2;
    work_out(p, blocks, masks);
#else
    for (std::size_t b = 0; b < blocks; ++b) masks[b] = special_mask(p + b * kScanBlock);
#endif
}

SkipStop skip_lines(const char* bytes, std::size_t from, std::size_t end, char first) noexcept {
#if defined(TOLLOG_X86)
    static const Skipper skip = has_avx2() ? skip_avx2 : skip_sse2;
    return skip(bytes, from, end, first);
#else
    return walk<plain_masks>(bytes, from, end, first);
#endif
}

}  // namespace tollog::timeacct
