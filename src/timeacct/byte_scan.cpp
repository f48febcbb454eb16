/*
 * Turns blocks of 64 bytes into bit masks, bit i for byte i, and uses them to skip to the next
 * line that begins with a wanted byte. The skip is written once, as a template over two block
 * tests: one gives the full masks, the other a cheap yes or no for blocks that can be passed over.
 * SSE2, AVX2 and byte-loop versions of those tests plug into it and must agree bit for bit. On x86
 * the entry points ask the processor once and keep the chosen function; the masks of the last
 * block loaded travel between skips in the caller's KeptBlock.
 */
#include "timeacct/byte_scan.hpp"

#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The SSE2 functions carry no target attribute, so the build itself must allow SSE2, which x86-64
// always does. The AVX2 functions carry one, and are reached only after the processor has been
// asked for AVX2.
#define TOLLOG_X86 1
#endif

namespace tollog::timeacct {

namespace {

using Bits = BlockBits;

// Reads p[-1] to p[63]. With an LF at p[-1] and the bytes "B", CR, LF, LF from p, a search for 'B'
// sets candidate bit 0, CR bit 1 and odd bit 3: the first LF follows a CR, the second does not.
[[maybe_unused]] Bits plain_bits(const char* p, char first) noexcept {
    Bits bits{0, 0, 0};
    for (std::size_t i = 0; i < kScanBlock; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char c = p[i];
        const char before = p[static_cast<std::ptrdiff_t>(i) - 1];
        if (c == first && (before == '\r' || before == '\n')) bits.candidates |= bit;
        if (c == 0 || c == 26 || (c == '\n' && before != '\r')) bits.odd |= bit;
        if (c == '\r') bits.cr |= bit;
    }
    return bits;
}

[[maybe_unused]] bool plain_quiet(const char* p, char first) noexcept {
    const Bits bits = plain_bits(p, first);
    return (bits.candidates | bits.odd) == 0;
}

// Positions after `at` in a block.
std::uint64_t above(std::size_t at) noexcept { return (~std::uint64_t{0} << (at % kScanBlock)) << 1; }

// The start of the line that holds position `at`, no earlier than `from`.
std::size_t line_start_before(const char* bytes, std::size_t from, std::size_t at) noexcept {
    while (at > from && bytes[at - 1] != '\r' && bytes[at - 1] != '\n') --at;
    return at;
}

// Where the data ends with nothing found: after its last line end, or at
// the start of the line that the end cuts.
SkipStop stop_at_end(const char* bytes, std::size_t from, std::size_t end) noexcept {
    // Reached only when no odd byte was met, so a CR in last place may still get its LF from bytes
    // to come; the caller is told to expect it. For "A", CR, LF, "BC" the last return gives 3, the
    // start of the cut line.
    if (bytes[end - 1] == '\r') return {end, true};
    if (bytes[end - 1] == '\n') return {end};
    return {line_start_before(bytes, from, end)};
}

// Where every LF follows a CR and there is no NUL and no 26, every CR ends
// a line and the byte after a CR (or after its LF) starts one, so a block
// is judged by its bytes and the bytes before them, all at once. Blocks
// with neither a wanted line start nor an odd byte are passed over with
// the quick test alone. Inlined into each vector width's own copy below.
template <Bits (*bits_of)(const char*, char) noexcept, bool (*quiet)(const char*, char) noexcept>
[[gnu::always_inline]] inline SkipStop walk(const char* bytes, std::size_t from, std::size_t end, char first,
                                            KeptBlock& kept) noexcept {
    // The caller must pass from < end, since this byte is read at once. It is judged by itself,
    // because the byte before it may lie outside the data and its candidate or LF bit may then be
    // wrong.
    const char at_from = bytes[from];
    // A wanted byte that is itself odd or a line end would give one position two meanings in the
    // masks, so such a search is left to the byte rules without moving.
    if (at_from == 0 || at_from == '\n' || at_from == 26 || first == 0 || first == '\n' || first == '\r' ||
        first == 26)
        return {from};

    const auto load = [&](std::size_t block) -> const KeptBlock& {
        // Masks are worked out again only for another block or another wanted byte. A change of
        // `end` is not noticed here, although the kept masks are already cut to it.
        if (kept.block != block || kept.first != first) {
            const Bits bits = bits_of(bytes + block * kScanBlock, first);
            const std::size_t left = end - block * kScanBlock;
            // Drops the bits of bytes past the end, which are loaded but are not data: with 10
            // bytes left, bits 0 to 9 stay. A full block takes the other branch because a shift by
            // 64 is undefined.
            const std::uint64_t region = left < kScanBlock ? (std::uint64_t{1} << left) - 1 : ~std::uint64_t{0};
            kept.block = block;
            kept.first = first;
            kept.candidates = bits.candidates & region;
            kept.odd = bits.odd & region;
            kept.cr = bits.cr & region;
        }
        return kept;
    };
    const std::size_t blocks = (end + kScanBlock - 1) / kScanBlock;

    std::size_t start = from;  // the line start wanted
    if (at_from != first) {
        std::size_t block = from / kScanBlock;
        // Leaves out `from` and everything before it in the block; later blocks count whole.
        std::uint64_t after = above(from);
        for (;;) {
            const KeptBlock& bits = load(block);
            const std::uint64_t events = (bits.candidates | bits.odd) & after;
            if (events != 0) {
                // The lowest bit is the earliest event. A position is never both wanted and odd,
                // as odd values of `first` were turned away above.
                const auto at = static_cast<unsigned>(std::countr_zero(events));
                start = block * kScanBlock + at;
                // An odd byte before any wanted line sends the reader back to the start of the
                // line that holds it. In "A", CR, LF, "C", NUL the NUL at 4 gives 3.
                if ((bits.odd >> at) & 1) return {line_start_before(bytes, from, start)};
                break;
            }
            // The quick test sees whole blocks, including bytes past the end in the last one. A
            // false alarm there costs only a load, whose trimmed masks then show no event and let
            // the loop go on.
            do {
                ++block;
            } while (block < blocks && quiet(bytes + block * kScanBlock, first));
            if (block >= blocks) return stop_at_end(bytes, from, end);
            after = ~std::uint64_t{0};
        }
    }

    // The CR that ends the line, unless an odd byte comes first.
    std::size_t block = start / kScanBlock;
    // Each block is loaded in this loop, since the quick test says nothing about a CR. For "A1",
    // CR, LF, "B2", CR, LF and 'B' the start is 4 and the CR found is 6.
    std::uint64_t after = above(start);
    for (;;) {
        const KeptBlock& bits = load(block);
        const std::uint64_t stops = (bits.cr | bits.odd) & after;
        if (stops != 0) {
            const auto at = static_cast<unsigned>(std::countr_zero(stops));
            if ((bits.cr >> at) & 1) return {start, false, block * kScanBlock + at};
            return {start};
        }
        // The data ends before the line does, so only its start is known and `line_end` stays
        // SIZE_MAX.
        if (++block >= blocks) return {start};
        after = ~std::uint64_t{0};
    }
}

#if defined(TOLLOG_X86)

// Widened to 64 bits here so that callers can shift by up to 48 to put each part in its place.
std::uint64_t bits16(__m128i hits) noexcept {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))};
}

// The wanted line starts and the odd bytes of 16 bytes at p.
struct Sse2Hits {
    __m128i candidates;
    __m128i odd;
};

// The second load is one byte lower, so each lane of `before` holds the byte in front of the same
// lane of `v`. This is why p[-1] must be readable.
Sse2Hits sse2_hits(const char* p, char first) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
    const __m128i cr_before = _mm_cmpeq_epi8(before, _mm_set1_epi8('\r'));
    const __m128i line_start = _mm_or_si128(cr_before, _mm_cmpeq_epi8(before, _mm_set1_epi8('\n')));
    // andnot inverts its first operand, so this keeps an LF whose preceding byte is not a CR;
    // swapping the operands would change the meaning.
    const __m128i lf_alone = _mm_andnot_si128(cr_before, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    const __m128i nul_or_26 = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8(26)));
    return {_mm_and_si128(line_start, _mm_cmpeq_epi8(v, _mm_set1_epi8(first))), _mm_or_si128(lf_alone, nul_or_26)};
}

Bits sse2_bits(const char* p, char first) noexcept {
    Bits bits{0, 0, 0};
    for (int part = 0; part < 4; ++part) {
        const char* q = p + 16 * part;
        const Sse2Hits hits = sse2_hits(q, first);
        const __m128i cr = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), _mm_set1_epi8('\r'));
        bits.candidates |= bits16(hits.candidates) << (16 * part);
        bits.odd |= bits16(hits.odd) << (16 * part);
        bits.cr |= bits16(cr) << (16 * part);
    }
    return bits;
}

// Gathers the hits of all four parts before one movemask, as only their presence matters here, not
// their places.
bool sse2_quiet(const char* p, char first) noexcept {
    __m128i any = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
        const Sse2Hits hits = sse2_hits(p + 16 * part, first);
        any = _mm_or_si128(any, _mm_or_si128(hits.candidates, hits.odd));
    }
    return _mm_movemask_epi8(any) == 0;
}

// The cast to 32 bits comes before the widening: a hit in byte 31 makes the int negative, and sign
// extension would otherwise set the upper 32 bits too.
__attribute__((target("avx2"))) std::uint64_t bits32(__m256i hits) noexcept {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))};
}

struct Avx2Hits {
    __m256i candidates;
    __m256i odd;
};

__attribute__((target("avx2"))) Avx2Hits avx2_hits(const char* p, char first) noexcept {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
    const __m256i cr_before = _mm256_cmpeq_epi8(before, _mm256_set1_epi8('\r'));
    const __m256i line_start = _mm256_or_si256(cr_before, _mm256_cmpeq_epi8(before, _mm256_set1_epi8('\n')));
    const __m256i lf_alone = _mm256_andnot_si256(cr_before, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')));
    const __m256i nul_or_26 =
        _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()), _mm256_cmpeq_epi8(v, _mm256_set1_epi8(26)));
    return {_mm256_and_si256(line_start, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(first))),
            _mm256_or_si256(lf_alone, nul_or_26)};
}

__attribute__((target("avx2"))) Bits avx2_bits(const char* p, char first) noexcept {
    const Avx2Hits low = avx2_hits(p, first);
    const Avx2Hits high = avx2_hits(p + 32, first);
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i cr_low = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), cr);
    const __m256i cr_high = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), cr);
    return {bits32(low.candidates) | bits32(high.candidates) << 32, bits32(low.odd) | bits32(high.odd) << 32,
            bits32(cr_low) | bits32(cr_high) << 32};
}

__attribute__((target("avx2"))) bool avx2_quiet(const char* p, char first) noexcept {
    const Avx2Hits low = avx2_hits(p, first);
    const Avx2Hits high = avx2_hits(p + 32, first);
    const __m256i any =
        _mm256_or_si256(_mm256_or_si256(low.candidates, low.odd), _mm256_or_si256(high.candidates, high.odd));
    // testz gives 1 when the AND of its operands is all zero, which here means no hit in any of
    // the 64 bytes.
    return _mm256_testz_si256(any, any) != 0;
}

__attribute__((target("avx2"))) __m256i odd32(__m256i v) noexcept {
    return _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(26)), _mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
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

SkipStop skip_sse2(const char* bytes, std::size_t from, std::size_t end, char first, KeptBlock& kept) noexcept {
    return walk<sse2_bits, sse2_quiet>(bytes, from, end, first, kept);
}

// flatten pulls the walk and its block tests into this one AVX2 function, so no call is made for
// each block.
__attribute__((target("avx2"), flatten)) SkipStop skip_avx2(const char* bytes, std::size_t from, std::size_t end,
                                                            char first, KeptBlock& kept) noexcept {
    return walk<avx2_bits, avx2_quiet>(bytes, from, end, first, kept);
}

void block_bits_sse2(const char* p, std::size_t blocks, char first, BlockBits* bits) noexcept {
    for (std::size_t b = 0; b < blocks; ++b) bits[b] = sse2_bits(p + b * kScanBlock, first);
}

__attribute__((target("avx2"), flatten)) void block_bits_avx2(const char* p, std::size_t blocks, char first,
                                                              BlockBits* bits) noexcept {
    for (std::size_t b = 0; b < blocks; ++b) bits[b] = avx2_bits(p + b * kScanBlock, first);
}

using Skipper = SkipStop (*)(const char*, std::size_t, std::size_t, char, KeptBlock&) noexcept;
using Masker = void (*)(const char*, std::size_t, std::uint64_t*) noexcept;
using BitsMaker = void (*)(const char*, std::size_t, char, BlockBits*) noexcept;

bool has_avx2() noexcept { return __builtin_cpu_supports("avx2"); }

#endif

}  // namespace

// Each byte is judged alone, so no byte before p is read, but all 64 from p must be readable.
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
    // The static is set on the first call, and later calls go straight through the pointer.
    static const Masker work_out = has_avx2() ? special_masks_avx2 : special_masks_sse2;
    work_out(p, blocks, masks);
#else
    for (std::size_t b = 0; b < blocks; ++b) masks[b] = special_mask(p + b * kScanBlock);
#endif
}

// No end is given, so the bits are not trimmed as the skip trims its own; where data stops inside
// the last block, the caller has to disregard the bits beyond it.
void block_bits(const char* p, std::size_t blocks, char first, BlockBits* bits) noexcept {
#if defined(TOLLOG_X86)
    static const BitsMaker work_out = has_avx2() ? block_bits_avx2 : block_bits_sse2;
    work_out(p, blocks, first, bits);
#else
    for (std::size_t b = 0; b < blocks; ++b) bits[b] = plain_bits(p + b * kScanBlock, first);
#endif
}

SkipStop skip_lines(const char* bytes, std::size_t from, std::size_t end, char first, KeptBlock& kept) noexcept {
#if defined(TOLLOG_X86)
    static const Skipper skip = has_avx2() ? skip_avx2 : skip_sse2;
    return skip(bytes, from, end, first, kept);
#else
    return walk<plain_bits, plain_quiet>(bytes, from, end, first, kept);
#endif
}

}  // namespace tollog::timeacct
