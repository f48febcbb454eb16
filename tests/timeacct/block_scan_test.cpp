// Every scan width against the byte-at-a-time one, on the same blocks; and
// the byte-at-a-time one against the rules it stands for.
#include "timeacct/block_scan.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

namespace tollog::timeacct {
namespace {

std::vector<ScanWidth> widths() {
    ScanWidth all[kScanWidths];
    return {all, all + scan_widths(all)};
}

bool operator==(const BlockClass& a, const BlockClass& b) {
    return a.starts == b.starts && a.leads[0] == b.leads[0] && a.leads[1] == b.leads[1] && a.cr == b.cr &&
           a.odd == b.odd && a.stops == b.stops;
}

// Bit i of the mask for each i where the byte passes.
template <class Test>
std::uint64_t bits(const char* p, Test test) {
    std::uint64_t mask = 0;
    for (std::ptrdiff_t i = 0; i < 64; ++i)
        if (test(p[i - 1], p[i])) mask |= std::uint64_t{1} << i;
    return mask;
}

TEST(BlockScan, TheNarrowestSaysWhatTheRulesSay) {
    std::string bytes = "\n" + std::string(64, 'a');
    const std::string text("D\r\n3x\r3\n3\0\x1a\r\r\nD", 15);
    bytes.replace(1, text.size(), text);
    const char* block = bytes.data() + 1;
    BlockClass k;
    block_scanner(ScanWidth::scalar).classify(block, 1, {'3', 'D'}, &k);
    const auto line_end = [](char c) { return c == '\r' || c == '\n'; };
    EXPECT_EQ(k.starts, bits(block, [&](char before, char) { return line_end(before); }));
    EXPECT_EQ(k.leads[0], bits(block, [&](char before, char c) { return line_end(before) && c == '3'; }));
    EXPECT_EQ(k.leads[1], bits(block, [&](char before, char c) { return line_end(before) && c == 'D'; }));
    EXPECT_EQ(k.cr, bits(block, [](char, char c) { return c == '\r'; }));
    EXPECT_EQ(k.odd, bits(block, [](char before, char c) {
                  return c == 0 || c == 26 || (c == '\n' && before != '\r');
              }));
    EXPECT_EQ(k.stops, bits(block, [](char, char c) { return c == '\r' || c == 0 || c == 26; }));
    EXPECT_EQ(k.leads[0] & 0xFF, 0b0100'1000u) << "a 3 after CR LF and one after a CR alone";
}

// Every pair handed on, where it lies; each line that begins with the first
// byte sought begins one.
class PairsSeen final : public LinePairSink {
public:
    bool begins_pair(std::string_view) override { return true; }
    void pair(std::string_view first, std::string_view last) override {
        pairs.emplace_back(first.data(), last.data() + last.size());
    }
    std::vector<std::pair<const char*, const char*>> pairs;
};

// Random runs of blocks of the bytes that matter, each width on the same
// bytes as the narrowest: the classes, the first busy block and the first
// block with a stop, from every block on.
TEST(BlockScan, EveryWidthAgreesWithTheNarrowest) {
    std::mt19937 random(14);
    const std::string alphabet("ab3D\r\n\0\x1a", 8);
    const BlockScanner& reference = block_scanner(ScanWidth::scalar);
    for (int round = 0; round < 400; ++round) {
        constexpr std::size_t kBlocks = 6;
        std::string bytes(kScanBlock * kBlocks + 1, 'a');
        // From dense to sparse: at round 0 every byte is picked from the
        // alphabet, later ever fewer.
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::uniform_int_distribution<int> chance(0, round);
        for (char& c : bytes)
            if (chance(random) < 8) c = alphabet[pick(random)];
        const char* data = bytes.data() + 1;
        const char firsts[2] = {alphabet[static_cast<std::size_t>(round) % 4], 'D'};
        BlockClass expected[kBlocks];
        reference.classify(data, kBlocks, firsts, expected);
        for (const ScanWidth width : widths()) {
            const BlockScanner& scanner = block_scanner(width);
            ASSERT_EQ(scanner.width, width);
            BlockClass got[kBlocks];
            scanner.classify(data, kBlocks, firsts, got);
            for (std::size_t b = 0; b < kBlocks; ++b)
                ASSERT_TRUE(got[b] == expected[b])
                    << "round " << round << ", block " << b << ", width " << static_cast<int>(width);
            for (std::size_t from = 0; from <= kBlocks; ++from) {
                ASSERT_EQ(scanner.next_stop(data, from, kBlocks), reference.next_stop(data, from, kBlocks))
                    << "round " << round << ", from " << from << ", width " << static_cast<int>(width);
            }
            // The line scan too, from every place and with room for a few
            // lines or for all.
            for (std::size_t from = 0; from < kBlocks * kScanBlock; from += 1 + from % 7) {
                for (const std::size_t room : {std::size_t{1}, std::size_t{3}, std::size_t{400}}) {
                    const std::size_t end = kBlocks * kScanBlock - from % 3;
                    std::string_view got_lines[400];
                    std::string_view wanted_lines[400];
                    const bool wanted = data[from] == firsts[0];
                    const LineScan got_scan =
                        scanner.plain_lines(data, from, end, firsts[0], wanted, got_lines, room);
                    const LineScan wanted_scan =
                        reference.plain_lines(data, from, end, firsts[0], wanted, wanted_lines, room);
                    const std::string where = "round " + std::to_string(round) + ", from " +
                                              std::to_string(from) + ", room " + std::to_string(room) +
                                              ", width " + std::to_string(static_cast<int>(width));
                    ASSERT_EQ(got_scan.count, wanted_scan.count) << where;
                    ASSERT_EQ(got_scan.stop, wanted_scan.stop) << where;
                    if (got_scan.count != 0) {
                        ASSERT_EQ(got_scan.last_end, wanted_scan.last_end) << where;
                    }
                    if (got_scan.stop == LineScan::Stop::line || got_scan.stop == LineScan::Stop::odd) {
                        ASSERT_EQ(got_scan.line, wanted_scan.line) << where;
                    }
                    for (std::size_t i = 0; i < got_scan.count; ++i)
                        ASSERT_EQ(got_lines[i].data(), wanted_lines[i].data()) << where << ", line " << i;
                }
            }
            // The busy blocks: exactly those where the busy test finds a
            // byte, and the first block always.
            std::uint64_t marked[busy_block_words(kBlocks)];
            scanner.mark_busy_blocks(data, kBlocks, firsts[0], marked);
            for (std::size_t b = 0; b < kBlocks; ++b) {
                const bool busy = b == 0 || reference.next_busy(data, b * kScanBlock, (b + 1) * kScanBlock,
                                                                firsts[0], nullptr) != (b + 1) * kScanBlock;
                ASSERT_EQ((marked[0] >> b) & 1, busy ? 1u : 0u)
                    << "round " << round << ", block " << b << ", width " << static_cast<int>(width);
            }
            // Bits set where no byte is busy change nothing: they only
            // make the scan look.
            std::uint64_t more_marked[busy_block_words(kBlocks)];
            more_marked[0] = marked[0] | (random() & random());
            // The busy test starts and ends anywhere, part-way into a block,
            // with and without the marks.
            for (std::size_t from = 0; from <= kBlocks * kScanBlock; from += 1 + from % 13) {
                for (const std::size_t end : {from, from + 1, from + 70, kBlocks * kScanBlock - 5}) {
                    if (end > kBlocks * kScanBlock || end < from) continue;
                    const std::size_t wanted = reference.next_busy(data, from, end, firsts[0], nullptr);
                    for (const std::uint64_t* marks : {static_cast<const std::uint64_t*>(nullptr),
                                                       static_cast<const std::uint64_t*>(marked),
                                                       static_cast<const std::uint64_t*>(more_marked)}) {
                        ASSERT_EQ(scanner.next_busy(data, from, end, firsts[0], marks), wanted)
                            << "round " << round << ", from " << from << ", end " << end << ", width "
                            << static_cast<int>(width) << (marks == nullptr ? "" : ", marked");
                    }
                }
            }
            // So does the pair scan, which passes over the same blocks:
            // each width, with the marks and without, as the narrowest
            // without them.
            for (std::size_t from = 0; from < kBlocks * kScanBlock; from += 1 + from % 11) {
                const std::size_t end = kBlocks * kScanBlock - kPairWindow;
                if (from >= end) break;
                PairsSeen wanted;
                const PairScan wanted_scan =
                    reference.plain_pairs(data, from, end, firsts[0], 'D', nullptr, wanted);
                for (const std::uint64_t* marks :
                     {static_cast<const std::uint64_t*>(nullptr), static_cast<const std::uint64_t*>(marked),
                      static_cast<const std::uint64_t*>(more_marked)}) {
                    PairsSeen seen;
                    const PairScan scan = scanner.plain_pairs(data, from, end, firsts[0], 'D', marks, seen);
                    ASSERT_EQ(scan.count, wanted_scan.count) << "round " << round << ", from " << from;
                    ASSERT_EQ(scan.resume, wanted_scan.resume) << "round " << round << ", from " << from;
                    ASSERT_EQ(seen.pairs, wanted.pairs) << "round " << round << ", from " << from;
                }
            }
        }
    }
}

// The quick tests say busy exactly where the classes hold a wanted start or
// an odd byte, and stop exactly where they hold a stop.
TEST(BlockScan, TheQuickTestsMatchTheClasses) {
    std::mt19937 random(41);
    const std::string alphabet("ab3D\r\n\0\x1a", 8);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> chance(0, 63);
    const BlockScanner& scanner = block_scanner(ScanWidth::scalar);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(kScanBlock + 1, 'a');
        for (char& c : bytes)
            if (chance(random) < 2) c = alphabet[pick(random)];
        const char* data = bytes.data() + 1;
        const char firsts[2] = {'3', 'D'};
        BlockClass k;
        scanner.classify(data, 1, firsts, &k);
        const std::uint64_t busy = k.leads[0] | k.odd;
        EXPECT_EQ(scanner.next_busy(data, 0, kScanBlock, '3', nullptr),
                  busy == 0 ? kScanBlock : static_cast<std::size_t>(std::countr_zero(busy)))
            << round;
        EXPECT_EQ(scanner.next_stop(data, 0, 1) == 0, k.stops != 0) << round;
    }
}

}  // namespace
}  // namespace tollog::timeacct
