/*
 * Finds line starts, line ends and odd bytes (a NUL, a 26, an LF with no CR before it) 64 bytes at
 * a time, as words whose bit i stands for byte i. Each width turns a block into raw bits, from_raw
 * makes line classes of them, and the shared templates for pairs and for single lines work on
 * those classes. Busy blocks can be marked first, so that later scans pass over the others.
 * block_scanner hands out the function table for a width. Blocks are loaded whole with the byte
 * before them, so memory on both sides of the data must be readable.
 */
#include "timeacct/block_scan.hpp"

#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOLLOG_X86 1
#endif

namespace tollog::timeacct {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
// Odd wherever it stands, as a NUL is, while an LF is odd only without a CR before it.
constexpr char kEndOfFile = 26;

// The raw bits of one block, from which every class bit follows.
struct RawBits {
    // Bit i of each word is byte i of the block, the first byte in the lowest bit.
    std::uint64_t cr;
    std::uint64_t lf;
    std::uint64_t nul_or_26;
    // Matches of the two wanted bytes anywhere in the block; from_raw keeps only those that follow
    // a line end.
    std::uint64_t first[2];
};

// The class bits of a block from its raw bits and the byte before it.
[[gnu::always_inline]] inline BlockClass from_raw(const RawBits& raw, char before) noexcept {
    // A line end in the last byte of the block before has been shifted out of that block's word,
    // so it comes in here as bit 0. Without it a CR LF split between two blocks would look like a
    // lone LF.
    const std::uint64_t cr_in = before == kCr ? 1 : 0;
    const std::uint64_t end_in = before == kCr || before == kLf ? 1 : 0;
    // A CR at bit 3 sets bit 4 here, so an LF at bit 4 is not odd; an LF at bit 9 with no CR at
    // bit 8 is.
    const std::uint64_t after_cr = (raw.cr << 1) | cr_in;
    // In a CR LF both the LF and the byte after it get a bit. The AND with the wanted byte below
    // then drops the LF, unless LF is itself wanted.
    const std::uint64_t after_end = ((raw.cr | raw.lf) << 1) | end_in;
    // The values go by position, in the order BlockClass declares its members. The last one takes
    // in no LF, lone or not.
    return {after_end,
            {after_end & raw.first[0], after_end & raw.first[1]},
            raw.cr,
            raw.nul_or_26 | (raw.lf & ~after_cr),
            raw.cr | raw.nul_or_26};
}

// ---------------------------------------------------------------- scalar

RawBits raw_scalar(const char* p, const char (&firsts)[2]) noexcept {
    RawBits raw{0, 0, 0, {0, 0}};
    for (std::size_t i = 0; i < kScanBlock; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char c = p[i];
        if (c == kCr) raw.cr |= bit;
        if (c == kLf) raw.lf |= bit;
        if (c == 0 || c == kEndOfFile) raw.nul_or_26 |= bit;
        // Two separate tests, as both wanted bytes may be the same; each word then gets the bit.
        if (c == firsts[0]) raw.first[0] |= bit;
        if (c == firsts[1]) raw.first[1] |= bit;
    }
    return raw;
}

// Reads block[-1], so even the first block needs a readable byte before it, and that byte decides
// whether the block's first byte follows a line end.
[[gnu::always_inline]] inline BlockClass class_scalar(const char* block, const char (&firsts)[2]) noexcept {
    return from_raw(raw_scalar(block, firsts), block[-1]);
}

// out must have room for count classes; the blocks lie end to end from p.
void classify_scalar(const char* p, std::size_t count, const char (&firsts)[2], BlockClass* out) noexcept {
    for (std::size_t b = 0; b < count; ++b) out[b] = class_scalar(p + b * kScanBlock, firsts);
}

// What counts as busy. The vector tests below must give the same answer for each byte, or the
// widths would find different lines.
bool busy_byte(const char* p, char first) noexcept {
    const char c = *p;
    const char before = p[-1];
    if (c == first && (before == kCr || before == kLf)) return true;
    return c == 0 || c == kEndOfFile || (c == kLf && before != kCr);
}

// Unlike busy_byte, this needs no byte before the block, and an LF does not make it stop.
bool stop_scalar(const char* p) noexcept {
    for (std::size_t i = 0; i < kScanBlock; ++i)
        if (p[i] == kCr || p[i] == 0 || p[i] == kEndOfFile) return true;
    return false;
}

// The reference: byte by byte, the bits of the blocks unused.
std::size_t next_busy_scalar(const char* data, std::size_t from, std::size_t end, char first,
                             const std::uint64_t*) noexcept {
    while (from < end && !busy_byte(data + from, first)) ++from;
    // Only bytes below end are tested here, while the vector widths load the last block whole.
    return from;
}

// The test of byte 0 looks at p[-1], so a line end in the block before is seen.
bool any_busy_scalar(const char* p, char first) noexcept {
    for (std::size_t i = 0; i < kScanBlock; ++i)
        if (busy_byte(p + i, first)) return true;
    return false;
}

// The first block in [block, blocks) whose bit is set, or `blocks`.
[[gnu::always_inline]] inline std::size_t next_marked(const std::uint64_t* bits, std::size_t block,
                                                      std::size_t blocks) noexcept {
    // Callers pass the block after the current one, which may equal blocks: with 64 blocks, block
    // 64 would need a word 1 that is not there.
    if (block >= blocks) return blocks;
    std::size_t word = block / 64;
    // Block 70 is bit 6 of word 1; the shift drops the bits of blocks 64 to 69.
    std::uint64_t marked = bits[word] & (~std::uint64_t{0} << (block % 64));
    while (marked == 0) {
        if (++word >= busy_block_words(blocks)) return blocks;
        marked = bits[word];
    }
    return std::min(word * 64 + static_cast<std::size_t>(std::countr_zero(marked)), blocks);
}

// mark_busy_blocks with a width's quick test of a block (`any`).
template <class Any>
[[gnu::always_inline]] inline void mark_busy_with(Any any, const char* data, std::size_t blocks,
                                                  std::uint64_t* bits) noexcept {
    // One word covers 64 blocks, which is 4096 bytes of data.
    for (std::size_t word = 0; word < busy_block_words(blocks); ++word) {
        const char* p = data + word * 64 * kScanBlock;
        // The last word may be short: of 70 blocks, word 0 takes 64 and word 1 the other 6, its
        // upper bits staying zero.
        const std::size_t count = std::min<std::size_t>(64, blocks - word * 64);
        std::uint64_t marked = 0;
        for (std::size_t i = 0; i < count; ++i) marked |= std::uint64_t{any(p + i * kScanBlock)} << i;
        // The word is stored whole, so bits needs no clearing beforehand.
        bits[word] = marked;
    }
    // Block 0 gets its bit whatever the test said. A bit too many adds no false hit, since
    // next_busy_with takes the exact bits of a marked block; a missing bit would hide a busy byte.
    if (blocks != 0) bits[0] |= 1;
}

void mark_busy_blocks_scalar(const char* data, std::size_t blocks, char first, std::uint64_t* bits) noexcept {
    mark_busy_with([first](const char* p) { return any_busy_scalar(p, first); }, data, blocks, bits);
}

// The first busy byte at or after `from` in its block and the blocks up to
// the one that holds end - 1, from a width's busy bits of a block (`mask`)
// and its quick test of a block (`any`); `end` when there is none. Bytes of
// the last block past `end` may give bits: they lie beyond every true one.
// With the blocks' bits (`busy_blocks`), the blocks whose bit is clear are
// not loaded at all.
template <class Mask, class Any>
[[gnu::always_inline]] inline std::size_t next_busy_with(Mask mask, Any any, const char* data,
                                                         std::size_t from, std::size_t end,
                                                         const std::uint64_t* busy_blocks) noexcept {
    // At from == end the block of from may lie wholly past the data, as block 2 does when both are
    // 128.
    if (from >= end) return end;
    std::size_t block = from / kScanBlock;
    // Rounded up: an end of 100 gives 2 blocks, and so does one of 128.
    const std::size_t blocks = (end + kScanBlock - 1) / kScanBlock;
    // The block of from is loaded even if its mark is clear. With from 70 the shift drops bits 0
    // to 5 of block 1.
    std::uint64_t bits = mask(data + block * kScanBlock) & (~std::uint64_t{0} << (from % kScanBlock));
    while (bits == 0) {
        if (busy_blocks != nullptr) {
            // The marks must have been made for the same data and the same wanted byte, or busy
            // bytes in unmarked blocks are passed over.
            block = next_marked(busy_blocks, block + 1, blocks);
            if (block >= blocks) return end;
        } else {
            // any may let a quiet block through, as its exact bits are taken next, but it must not
            // turn down a busy one.
            do {
                if (++block >= blocks) return end;
            } while (!any(data + block * kScanBlock));
        }
        bits = mask(data + block * kScanBlock);
    }
    const std::size_t at = block * kScanBlock + static_cast<std::size_t>(std::countr_zero(bits));
    // With end 100, a hit at bit 40 of block 1 is byte 104, so the answer is end.
    return at < end ? at : end;
}

// The lowest bit at or above `from` of the 128-bit row (low, high), or 128.
[[gnu::always_inline]] inline unsigned first_bit(std::uint64_t low, std::uint64_t high,
                                                 unsigned from) noexcept {
    // With low 0 and bit 3 set in high, a search from 5 finds nothing here, goes on from 64 and
    // gives 67.
    if (from < 64) {
        if (const std::uint64_t bits = low & (~std::uint64_t{0} << from))
            return static_cast<unsigned>(std::countr_zero(bits));
        from = 64;
    }
    // A search that starts one past bit 127 comes here with 128, and a shift by 64 would be
    // undefined.
    if (from >= 128) return 128;
    const std::uint64_t bits = high & (~std::uint64_t{0} << (from - 64));
    return bits != 0 ? 64 + static_cast<unsigned>(std::countr_zero(bits)) : 128;
}

// bit must be below 128. first_bit's 128 for "nothing found" has to be sorted out first, which
// plain_pairs_with does by comparing with valid.
[[gnu::always_inline]] inline bool bit_of(std::uint64_t low, std::uint64_t high, unsigned bit) noexcept {
    return ((bit < 64 ? low >> bit : high >> (bit - 64)) & 1) != 0;
}

// Busy blocks fetched ahead of the one looked at.
constexpr int kFetchAhead = 4;

// plain_pairs with a width's quick test (`next_busy`) and class of one block
// (`class_of`). Each pair is looked at in one window of classes from the
// start of its first line, which the quick test finds: that line's CR, the
// lead bit of the line that ends the pair and its CR, none with an odd byte
// before it. The first line is judged by the sink before the next is
// looked for.
template <class NextBusy, class ClassOf>
[[gnu::always_inline]] inline PairScan plain_pairs_with(NextBusy next_busy, ClassOf class_of,
                                                        const char* data, std::size_t from, std::size_t end,
                                                        char first, char then,
                                                        const std::uint64_t* busy_blocks,
                                                        LinePairSink& sink) noexcept(false) {
    PairScan scan;
    // resume moves only when a line has been turned down or a pair handed over. On every return it
    // therefore stands after the last line dealt with, and a later scan can start from it.
    scan.resume = from;
    // The first line's lead needs no bits, as next_busy has already found it. Both places hold the
    // lead of the line that ends the pair.
    const char firsts[2] = {then, then};
    // Where the busy blocks are known, the bytes of those a few ahead are
    // asked for before they are needed: the blocks between are not loaded,
    // so nothing else brings them in on time.
    const std::size_t blocks = (end + kScanBlock - 1) / kScanBlock;
    std::size_t ahead = from / kScanBlock;
    const auto fetch_next = [&] {
        ahead = next_marked(busy_blocks, ahead + 1, blocks);
        if (ahead < blocks) {
            const char* p = data + ahead * kScanBlock;
            // Three blocks, because the window starts anywhere in the first: from offset 10 its
            // 128 bytes end at offset 9 of the third.
            __builtin_prefetch(p);
            __builtin_prefetch(p + kScanBlock);
            __builtin_prefetch(p + 2 * kScanBlock);
        }
    };
    if (busy_blocks != nullptr)
        for (int i = 0; i < kFetchAhead; ++i) fetch_next();
    for (;;) {
        const std::size_t at = next_busy(data, scan.resume, end, first, busy_blocks);
        if (at == end) return scan;
        // Each busy byte found asks for one more marked block, so several in one block move the
        // fetching further ahead.
        if (busy_blocks != nullptr && ahead < blocks) fetch_next();
        const BlockClass w0 = class_of(data + at, firsts);
        // next_busy stops at odd bytes too. Bit 0 tells such a byte from a wanted line start, and
        // the scan ends before it.
        if ((w0.odd & 1) != 0) return scan;
        // Both blocks are loaded from the line start and not on the block grid, so when at is the
        // last byte of the data, 127 bytes past end are read.
        const BlockClass w1 = class_of(data + at + kScanBlock, firsts);
        // Bits past the end of the data belong to no byte of it.
        const auto valid = static_cast<unsigned>(std::min(end - at, kPairWindow));
        // An odd byte ends a search just as a CR does, so none is skipped unseen; bit_of then
        // tells which of the two was found.
        const std::uint64_t ends0 = w0.cr | w0.odd;
        const std::uint64_t ends1 = w1.cr | w1.odd;

        // Searched from 1, as bit 0 is the line's own lead.
        const unsigned first_end = first_bit(ends0, ends1, 1);
        // No CR within the window or the data, or an odd byte before it: the line is not shown to
        // the sink, and resume stays where it was.
        if (first_end >= valid || bit_of(w0.odd, w1.odd, first_end)) return scan;
        const std::string_view line{data + at, first_end};
        if (!sink.begins_pair(line)) {
            // first_end is below valid, so resume is at most end. The next search sees the CR just
            // before resume and so knows that a line may start there.
            scan.resume = at + first_end + 1;
            continue;
        }
        // Lines in between with another lead are passed over without asking the sink, even one
        // that begins with first when then is a different byte.
        const unsigned last = first_bit(w0.leads[0] | w0.odd, w1.leads[0] | w1.odd, first_end + 1);
        // The sink has accepted the first line by now, yet no pair call follows. As resume still
        // stands before that line, a later scan from there asks about it again.
        if (last >= valid || bit_of(w0.odd, w1.odd, last)) return scan;
        const unsigned last_end = first_bit(ends0, ends1, last + 1);
        if (last_end >= valid || bit_of(w0.odd, w1.odd, last_end)) return scan;
        // With at 1000, last 40 and last_end 52, the second line is the 12 bytes from 1040, and
        // resume becomes 1053. Both views point into data, without their CR.
        sink.pair(line, {data + at + last, last_end - last});
        ++scan.count;
        scan.resume = at + last_end + 1;
    }
}

// plain_lines with a width's class of one block (`class_of`). The blocks are
// classified one after another, each with the next at hand, where a line's
// CR may stand.
template <class ClassOf>
[[gnu::always_inline]] inline LineScan plain_lines_with(ClassOf class_of, const char* data, std::size_t from,
                                                        std::size_t end, char first, bool from_is_wanted,
                                                        std::string_view* lines, std::size_t room) noexcept {
    // room must be at least 1, since a line is stored before the count is compared with it.
    LineScan scan;
    if (from >= end) return scan;
    const char firsts[2] = {first, first};
    const std::size_t blocks = (end + kScanBlock - 1) / kScanBlock;
    const std::size_t tail = end % kScanBlock;
    // The bits of a block's bytes that lie past the end of the data.
    const auto past = [&](std::size_t block) -> std::uint64_t {
        // With end 200 there are 4 blocks and a tail of 8: block 3 has bits 8 to 63 past the end,
        // and block 4 counts as wholly past it.
        if (block >= blocks) return ~std::uint64_t{0};
        return block + 1 == blocks && tail != 0 ? ~std::uint64_t{0} << tail : 0;
    };
    // The CR of the last line found stands right after its text.
    const auto ended = [&](LineScan& done) -> LineScan& {
        // Without a line there is no lines[count - 1], and last_end keeps its initial value.
        if (done.count != 0) {
            const std::string_view last = lines[done.count - 1];
            done.last_end = static_cast<std::size_t>(last.data() - data) + last.size();
        }
        return done;
    };
    std::size_t block = from / kScanBlock;
    BlockClass k = class_of(data + block * kScanBlock, firsts);
    const std::uint64_t from_bit = std::uint64_t{1} << (from % kScanBlock);
    // The caller decides whether a wanted line begins at from. The bit found there is overruled
    // either way, so neither the byte nor the one before it matters.
    k.leads[0] = (k.leads[0] & ~from_bit) | (from_is_wanted ? from_bit : 0);
    // Starts and odd bytes below from are left out. This matters in the first block only, so later
    // blocks get all ones.
    std::uint64_t after = ~std::uint64_t{0} << (from % kScanBlock);
    // Below this block, a block and the next lie whole in the data.
    const std::size_t inside = end / kScanBlock == 0 ? 0 : end / kScanBlock - 1;
    for (;;) {
        BlockClass next;
        std::uint64_t past_here = 0;
        std::uint64_t past_next = 0;
        // With end 200, inside is 2: blocks 0 and 1 each have a whole block after them and need no
        // end masks.
        if (block < inside) [[likely]] {
            next = class_of(data + (block + 1) * kScanBlock, firsts);
        } else {
            // After the last block nothing is loaded. past_next is then all ones, so a line that
            // runs out of the block has no known end.
            if (block + 1 < blocks) next = class_of(data + (block + 1) * kScanBlock, firsts);
            past_here = past(block);
            past_next = past(block + 1);
        }
        // Unknown bytes stop the search for a line's end as a CR does, but a line that ends at one
        // is not taken.
        const std::uint64_t unknown = k.odd | past_here;
        const std::uint64_t unknown_next = next.odd | past_next;
        const std::uint64_t ends = k.cr | unknown;
        const std::uint64_t ends_next = next.cr | unknown_next;
        const std::uint64_t odd = k.odd & after;
        // odd & (0 - odd) keeps the lowest set bit: binary 101000 gives 1000, and one less is 111,
        // so only starts at bits 0 to 2 remain.
        const std::uint64_t below_odd = odd != 0 ? (odd & (0 - odd)) - 1 : ~std::uint64_t{0};
        std::uint64_t starts = k.leads[0] & after & below_odd & ~past_here;
        const std::size_t base = block * kScanBlock;
        // Lowest bit first, so lines are stored in the order of the data.
        while (starts != 0) {
            const auto at = static_cast<unsigned>(std::countr_zero(starts));
            // Keeps the ends above the lead. Two shifts, because at may be 63 and a single shift
            // by 64 would be undefined.
            const std::uint64_t here = ends & ((~std::uint64_t{0} << at) << 1);
            const auto end_here = static_cast<unsigned>(std::countr_zero(here));
            const auto end_next =
                static_cast<unsigned>(kScanBlock) + static_cast<unsigned>(std::countr_zero(ends_next));
            // For a start at bit 60 and a CR at bit 5 of the next block, end_next is 69 and the
            // line has 9 bytes.
            const unsigned line_end = here != 0 ? end_here : end_next;
            // countr_zero gives 64 for an empty word, which is no valid shift, so each word is
            // checked for being nonzero first.
            const bool known = here != 0
                                   ? ((unknown >> end_here) & 1) == 0
                                   : ends_next != 0 && ((unknown_next >> (end_next - kScanBlock)) & 1) == 0;
            // The line runs into an odd byte, past the data, or beyond the next block. It is
            // reported by its start, and the lines before it are already stored.
            if (!known) {
                scan.stop = LineScan::Stop::line;
                scan.line = base + at;
                return ended(scan);
            }
            lines[scan.count++] = {data + base + at, line_end - at};
            // Wanted lines that found no room all start after last_end.
            if (scan.count == room) {
                scan.stop = LineScan::Stop::room;
                return ended(scan);
            }
            starts &= starts - 1;
        }
        // Checked after the starts, so the lines before the odd byte are already stored. A wanted
        // line that runs into it has returned above as Stop::line.
        if (odd != 0) {
            scan.stop = LineScan::Stop::odd;
            scan.line = base + static_cast<std::size_t>(std::countr_zero(odd));
            return ended(scan);
        }
        // The data ran out with nothing in the way, so stop keeps its initial value.
        if (++block >= blocks) return ended(scan);
        // No line starts in the part of the next block that holds the end
        // of a line found here.
        k = next;
        after = ~std::uint64_t{0};
    }
}

// Takes and returns block numbers, not byte offsets; blocks means that none stops.
std::size_t next_stop_scalar(const char* data, std::size_t block, std::size_t blocks) noexcept {
    while (block < blocks && !stop_scalar(data + block * kScanBlock)) ++block;
    return block;
}

#if defined(TOLLOG_X86)

// ---------------------------------------------------------------- SSE2

std::uint64_t bits16(__m128i hits) noexcept {
    // A compare fills a matching byte with ones, and movemask takes the top bit of byte i as bit
    // i.
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))};
}

// Unaligned loads, since plain_pairs_with starts blocks at a line start and busy16 loads from p -
// 1.
__m128i load16(const char* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

__m128i nul_or_26_16(__m128i v) noexcept {
    return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8(kEndOfFile)));
}

[[gnu::always_inline]] inline BlockClass class_sse2(const char* block, const char (&firsts)[2]) noexcept {
    RawBits raw{0, 0, 0, {0, 0}};
    // Four rows of 16 fill the word: a hit in byte 5 of part 2 becomes bit 37.
    for (int part = 0; part < 4; ++part) {
        const __m128i v = load16(block + 16 * part);
        raw.cr |= bits16(_mm_cmpeq_epi8(v, _mm_set1_epi8(kCr))) << (16 * part);
        raw.lf |= bits16(_mm_cmpeq_epi8(v, _mm_set1_epi8(kLf))) << (16 * part);
        raw.nul_or_26 |= bits16(nul_or_26_16(v)) << (16 * part);
        raw.first[0] |= bits16(_mm_cmpeq_epi8(v, _mm_set1_epi8(firsts[0]))) << (16 * part);
        raw.first[1] |= bits16(_mm_cmpeq_epi8(v, _mm_set1_epi8(firsts[1]))) << (16 * part);
    }
    return from_raw(raw, block[-1]);
}

void classify_sse2(const char* p, std::size_t count, const char (&firsts)[2], BlockClass* out) noexcept {
    for (std::size_t b = 0; b < count; ++b) out[b] = class_sse2(p + b * kScanBlock, firsts);
}

// A wanted line start or an odd byte among the 16 bytes at p, as a vector.
__m128i busy16(const char* p, char first) noexcept {
    const __m128i v = load16(p);
    // Loading one byte earlier puts each byte's predecessor in its own place, so nothing has to be
    // carried from row to row.
    const __m128i before = load16(p - 1);
    const __m128i cr_before = _mm_cmpeq_epi8(before, _mm_set1_epi8(kCr));
    const __m128i end_before = _mm_or_si128(cr_before, _mm_cmpeq_epi8(before, _mm_set1_epi8(kLf)));
    const __m128i start = _mm_and_si128(end_before, _mm_cmpeq_epi8(v, _mm_set1_epi8(first)));
    // andnot inverts its first operand: an LF whose predecessor is not a CR.
    const __m128i lf_alone = _mm_andnot_si128(cr_before, _mm_cmpeq_epi8(v, _mm_set1_epi8(kLf)));
    return _mm_or_si128(start, _mm_or_si128(lf_alone, nul_or_26_16(v)));
}

std::uint64_t busy_bits_sse2(const char* p, char first) noexcept {
    return bits16(busy16(p, first)) | bits16(busy16(p + 16, first)) << 16 |
           bits16(busy16(p + 32, first)) << 32 | bits16(busy16(p + 48, first)) << 48;
}

bool any_busy_sse2(const char* p, char first) noexcept {
    // The rows are joined before a single movemask, as it does not matter here where the hit is.
    const __m128i any = _mm_or_si128(_mm_or_si128(busy16(p, first), busy16(p + 16, first)),
                                     _mm_or_si128(busy16(p + 32, first), busy16(p + 48, first)));
    return _mm_movemask_epi8(any) != 0;
}

[[gnu::always_inline]] inline std::size_t next_busy_sse2(const char* data, std::size_t from, std::size_t end,
                                                         char first,
                                                         const std::uint64_t* busy_blocks) noexcept {
    return next_busy_with([first](const char* p) { return busy_bits_sse2(p, first); },
                          [first](const char* p) { return any_busy_sse2(p, first); }, data, from, end,
                          busy_blocks);
}

void mark_busy_blocks_sse2(const char* data, std::size_t blocks, char first, std::uint64_t* bits) noexcept {
    mark_busy_with([first](const char* p) { return any_busy_sse2(p, first); }, data, blocks, bits);
}

__m128i stop16(const char* p) noexcept {
    const __m128i v = load16(p);
    return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kCr)), nul_or_26_16(v));
}

std::size_t next_stop_sse2(const char* data, std::size_t block, std::size_t blocks) noexcept {
    for (; block < blocks; ++block) {
        const char* p = data + block * kScanBlock;
        const __m128i any = _mm_or_si128(_mm_or_si128(stop16(p), stop16(p + 16)),
                                         _mm_or_si128(stop16(p + 32), stop16(p + 48)));
        if (_mm_movemask_epi8(any) != 0) break;
    }
    return block;
}

// ---------------------------------------------------------------- AVX2

#define TOLLOG_AVX2 __attribute__((target("avx2")))

// The target attribute allows AVX2 in this function whatever the rest is built for, so it may run
// only where has_avx2 is true.
TOLLOG_AVX2 __m256i load32(const char* p) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TOLLOG_AVX2 std::uint64_t bits32(__m256i hits) noexcept {
    // Through uint32_t first: a hit in byte 31 makes the int negative, and widening that directly
    // would also set bits 32 to 63.
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))};
}

TOLLOG_AVX2 __m256i nul_or_26_32(__m256i v) noexcept {
    return _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()),
                           _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kEndOfFile)));
}

[[gnu::always_inline]] TOLLOG_AVX2 inline BlockClass class_avx2(const char* block,
                                                                const char (&firsts)[2]) noexcept {
    const __m256i low = load32(block);
    const __m256i high = load32(block + 32);
    const auto bits_of = [&](__m256i wanted) TOLLOG_AVX2 {
        return bits32(_mm256_cmpeq_epi8(low, wanted)) | bits32(_mm256_cmpeq_epi8(high, wanted)) << 32;
    };
    RawBits raw{bits_of(_mm256_set1_epi8(kCr)),
                bits_of(_mm256_set1_epi8(kLf)),
                bits32(nul_or_26_32(low)) | bits32(nul_or_26_32(high)) << 32,
                {bits_of(_mm256_set1_epi8(firsts[0])), 0}};
    // The pair and line scans pass the same byte twice, and one compare then serves both words.
    raw.first[1] = firsts[1] == firsts[0] ? raw.first[0] : bits_of(_mm256_set1_epi8(firsts[1]));
    return from_raw(raw, block[-1]);
}

TOLLOG_AVX2 void classify_avx2(const char* p, std::size_t count, const char (&firsts)[2],
                               BlockClass* out) noexcept {
    for (std::size_t b = 0; b < count; ++b) out[b] = class_avx2(p + b * kScanBlock, firsts);
}

// first comes as a vector, so that a scan spreads it once and not again for each block.
TOLLOG_AVX2 __m256i busy32(const char* p, __m256i first) noexcept {
    const __m256i v = load32(p);
    const __m256i before = load32(p - 1);
    const __m256i cr_before = _mm256_cmpeq_epi8(before, _mm256_set1_epi8(kCr));
    const __m256i end_before = _mm256_or_si256(cr_before, _mm256_cmpeq_epi8(before, _mm256_set1_epi8(kLf)));
    const __m256i start = _mm256_and_si256(end_before, _mm256_cmpeq_epi8(v, first));
    const __m256i lf_alone = _mm256_andnot_si256(cr_before, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kLf)));
    return _mm256_or_si256(start, _mm256_or_si256(lf_alone, nul_or_26_32(v)));
}

[[gnu::always_inline]] TOLLOG_AVX2 inline bool any_busy_avx2(const char* p, __m256i wanted) noexcept {
    const __m256i busy = _mm256_or_si256(busy32(p, wanted), busy32(p + 32, wanted));
    // testz gives 1 when the AND of its operands is all zero, so a vector tested with itself is
    // zero only if nothing was busy.
    return !_mm256_testz_si256(busy, busy);
}

[[gnu::always_inline]] TOLLOG_AVX2 inline std::size_t next_busy_avx2(
    const char* data, std::size_t from, std::size_t end, char first,
    const std::uint64_t* busy_blocks) noexcept {
    const __m256i wanted = _mm256_set1_epi8(first);
    // A lambda is a function of its own, so it names the target itself to use AVX2.
    const auto bits = [wanted](const char* p) TOLLOG_AVX2 {
        return bits32(busy32(p, wanted)) | bits32(busy32(p + 32, wanted)) << 32;
    };
    const auto any = [wanted](const char* p) TOLLOG_AVX2 { return any_busy_avx2(p, wanted); };
    return next_busy_with(bits, any, data, from, end, busy_blocks);
}

TOLLOG_AVX2 void mark_busy_blocks_avx2(const char* data, std::size_t blocks, char first,
                                       std::uint64_t* bits) noexcept {
    const __m256i wanted = _mm256_set1_epi8(first);
    mark_busy_with([wanted](const char* p) TOLLOG_AVX2 { return any_busy_avx2(p, wanted); }, data, blocks,
                   bits);
}

TOLLOG_AVX2 __m256i stop32(const char* p) noexcept {
    const __m256i v = load32(p);
    return _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(kCr)), nul_or_26_32(v));
}

TOLLOG_AVX2 std::size_t next_stop_avx2(const char* data, std::size_t block, std::size_t blocks) noexcept {
    for (; block < blocks; ++block) {
        const char* p = data + block * kScanBlock;
        const __m256i any = _mm256_or_si256(stop32(p), stop32(p + 32));
        if (!_mm256_testz_si256(any, any)) break;
    }
    return block;
}

// ---------------------------------------------------------------- AVX-512

#define TOLLOG_AVX512 __attribute__((target("avx512f,avx512bw")))

TOLLOG_AVX512 __m512i load64(const char* p) noexcept { return _mm512_loadu_si512(p); }

// The compare gives the 64 bits directly in byte order, with no movemask step and no halves to
// join.
TOLLOG_AVX512 __mmask64 eq64(__m512i v, char c) noexcept {
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c));
}

[[gnu::always_inline]] TOLLOG_AVX512 inline BlockClass class_avx512(const char* block,
                                                                    const char (&firsts)[2]) noexcept {
    const __m512i v = load64(block);
    RawBits raw{eq64(v, kCr), eq64(v, kLf), eq64(v, 0) | eq64(v, kEndOfFile), {eq64(v, firsts[0]), 0}};
    raw.first[1] = firsts[1] == firsts[0] ? raw.first[0] : eq64(v, firsts[1]);
    return from_raw(raw, block[-1]);
}

TOLLOG_AVX512 void classify_avx512(const char* p, std::size_t count, const char (&firsts)[2],
                                   BlockClass* out) noexcept {
    for (std::size_t b = 0; b < count; ++b) out[b] = class_avx512(p + b * kScanBlock, firsts);
}

TOLLOG_AVX512 std::uint64_t busy_bits_avx512(const char* p, char first) noexcept {
    const __m512i v = load64(p);
    const __m512i before = load64(p - 1);
    const __mmask64 cr_before = eq64(before, kCr);
    const __mmask64 start = (cr_before | eq64(before, kLf)) & eq64(v, first);
    // The masks are integers, so the rule of busy_byte is plain bit logic here.
    const __mmask64 odd = eq64(v, 0) | eq64(v, kEndOfFile) | (eq64(v, kLf) & ~cr_before);
    return start | odd;
}

[[gnu::always_inline]] TOLLOG_AVX512 inline std::size_t next_busy_avx512(
    const char* data, std::size_t from, std::size_t end, char first,
    const std::uint64_t* busy_blocks) noexcept {
    const auto bits = [first](const char* p) TOLLOG_AVX512 { return busy_bits_avx512(p, first); };
    // The exact bits already come from one pass over the block, so the quick test just compares
    // them with zero.
    const auto any = [first](const char* p) TOLLOG_AVX512 { return busy_bits_avx512(p, first) != 0; };
    return next_busy_with(bits, any, data, from, end, busy_blocks);
}

TOLLOG_AVX512 void mark_busy_blocks_avx512(const char* data, std::size_t blocks, char first,
                                           std::uint64_t* bits) noexcept {
    mark_busy_with([first](const char* p) TOLLOG_AVX512 { return busy_bits_avx512(p, first) != 0; }, data,
                   blocks, bits);
}

TOLLOG_AVX512 std::size_t next_stop_avx512(const char* data, std::size_t block, std::size_t blocks) noexcept {
    for (; block < blocks; ++block) {
        const __m512i v = load64(data + block * kScanBlock);
        if ((eq64(v, kCr) | eq64(v, 0) | eq64(v, kEndOfFile)) != 0) break;
    }
    return block;
}

bool has_avx2() noexcept { return __builtin_cpu_supports("avx2"); }
// Both are needed: the 64-byte load comes with avx512f, the byte compares with avx512bw.
bool has_avx512() noexcept { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }

LineScan plain_lines_sse2(const char* data, std::size_t from, std::size_t end, char first,
                          bool from_is_wanted, std::string_view* lines, std::size_t room) noexcept {
    return plain_lines_with(class_sse2, data, from, end, first, from_is_wanted, lines, room);
}

TOLLOG_AVX2 LineScan plain_lines_avx2(const char* data, std::size_t from, std::size_t end, char first,
                                      bool from_is_wanted, std::string_view* lines,
                                      std::size_t room) noexcept {
    // The template is forced inline into this function, so its loop is built for the AVX2 target
    // along with class_avx2.
    return plain_lines_with(class_avx2, data, from, end, first, from_is_wanted, lines, room);
}

TOLLOG_AVX512 LineScan plain_lines_avx512(const char* data, std::size_t from, std::size_t end, char first,
                                          bool from_is_wanted, std::string_view* lines,
                                          std::size_t room) noexcept {
    return plain_lines_with(class_avx512, data, from, end, first, from_is_wanted, lines, room);
}

PairScan plain_pairs_sse2(const char* data, std::size_t from, std::size_t end, char first, char then,
                          const std::uint64_t* busy_blocks, LinePairSink& sink) {
    return plain_pairs_with(next_busy_sse2, class_sse2, data, from, end, first, then, busy_blocks, sink);
}

TOLLOG_AVX2 PairScan plain_pairs_avx2(const char* data, std::size_t from, std::size_t end, char first,
                                      char then, const std::uint64_t* busy_blocks, LinePairSink& sink) {
    return plain_pairs_with(next_busy_avx2, class_avx2, data, from, end, first, then, busy_blocks, sink);
}

TOLLOG_AVX512 PairScan plain_pairs_avx512(const char* data, std::size_t from, std::size_t end, char first,
                                          char then, const std::uint64_t* busy_blocks, LinePairSink& sink) {
    return plain_pairs_with(next_busy_avx512, class_avx512, data, from, end, first, then, busy_blocks, sink);
}

// Entries go by position, so they must follow the order in which BlockScanner declares its
// members.
constexpr BlockScanner kSse2{ScanWidth::sse2,  classify_sse2,    next_busy_sse2, mark_busy_blocks_sse2,
                             plain_lines_sse2, plain_pairs_sse2, next_stop_sse2};
constexpr BlockScanner kAvx2{ScanWidth::avx2,  classify_avx2,    next_busy_avx2, mark_busy_blocks_avx2,
                             plain_lines_avx2, plain_pairs_avx2, next_stop_avx2};
constexpr BlockScanner kAvx512{ScanWidth::avx512,       classify_avx512,    next_busy_avx512,
                               mark_busy_blocks_avx512, plain_lines_avx512, plain_pairs_avx512,
                               next_stop_avx512};

#endif

LineScan plain_lines_scalar(const char* data, std::size_t from, std::size_t end, char first,
                            bool from_is_wanted, std::string_view* lines, std::size_t room) noexcept {
    return plain_lines_with(class_scalar, data, from, end, first, from_is_wanted, lines, room);
}

PairScan plain_pairs_scalar(const char* data, std::size_t from, std::size_t end, char first, char then,
                            const std::uint64_t* busy_blocks, LinePairSink& sink) {
    // next_busy_scalar ignores busy_blocks, but plain_pairs_with still follows them to fetch
    // ahead.
    return plain_pairs_with(next_busy_scalar, class_scalar, data, from, end, first, then, busy_blocks, sink);
}

constexpr BlockScanner kScalar{ScanWidth::scalar,       classify_scalar,    next_busy_scalar,
                               mark_busy_blocks_scalar, plain_lines_scalar, plain_pairs_scalar,
                               next_stop_scalar};

}  // namespace

ScanWidth widest_scan_width() noexcept {
#if defined(TOLLOG_X86)
    // Widest first; SSE2 is taken as given on x86 and not asked for.
    if (has_avx512()) return ScanWidth::avx512;
    return has_avx2() ? ScanWidth::avx2 : ScanWidth::sse2;
#else
    return ScanWidth::scalar;
#endif
}

const BlockScanner& block_scanner(ScanWidth width) noexcept {
#if defined(TOLLOG_X86)
    // A width the processor lacks gives way to the next narrower one: avx512 becomes avx2, and
    // without that sse2.
    if (width == ScanWidth::avx512 && has_avx512()) return kAvx512;
    if ((width == ScanWidth::avx2 || width == ScanWidth::avx512) && has_avx2()) return kAvx2;
    if (width != ScanWidth::scalar) return kSse2;
#endif
    if (width == ScanWidth::scalar) return kScalar;
    // Reached for a vector width where the x86 part is not built. The widest width is scalar
    // there, so the call goes only one level deep.
    return block_scanner(widest_scan_width());
}

// Fills widths from the narrowest up and returns how many were written; entries after those are
// left untouched. On x86 up to four are written, so kScanWidths must be at least that.
std::size_t scan_widths(ScanWidth (&widths)[kScanWidths]) noexcept {
    std::size_t count = 0;
    widths[count++] = ScanWidth::scalar;
#if defined(TOLLOG_X86)
    widths[count++] = ScanWidth::sse2;
    if (has_avx2()) widths[count++] = ScanWidth::avx2;
    if (has_avx512()) widths[count++] = ScanWidth::avx512;
#endif
    return count;
}

}  // namespace tollog::timeacct
