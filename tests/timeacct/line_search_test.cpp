#include "timeacct/line_search.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tollog::timeacct {
namespace {

// Bytes laid out as the line source lays them out: the byte before them in
// front, and slack behind that holds no CR, LF, NUL or 26.
struct Buffer {
    explicit Buffer(std::string_view bytes, char before = '\n')
        : storage(std::string(1, before) + std::string(bytes) + std::string(kSearchSlack, ' ')) {}
    const char* data() const { return storage.data() + 1; }
    std::size_t size() const { return storage.size() - 1 - kSearchSlack; }
    std::string storage;
};

bool odd_byte(char before, char c) { return c == 0 || c == 26 || (c == '\n' && before != '\r'); }
bool starts_holding(char before, char c, char first) {
    return (before == '\r' || before == '\n') && c == first;
}

// The scalar search says what its expression says, byte by byte; the text
// holds a wanted start after CR LF, one after a CR alone, one after a lone
// LF (behind the odd LF), a NUL and a 26 (all of it reaches the search).
TEST(LineSearch, TheScalarFindsWhatItsExpressionSays) {
    using namespace std::string_literals;
    const Buffer buffer("D\r\n3x\r3\n3\0\x1a\r\r\nDx3\r\n3"s);
    ASSERT_EQ(buffer.size(), 20u);
    const LineSearch& scalar = line_search(SearchWidth::scalar);
    const char* data = buffer.data();
    for (const char first : {'3', 'D', 'x'}) {
        for (std::size_t from = 0; from <= buffer.size(); ++from) {
            std::size_t hit = from;
            while (hit < buffer.size() && !starts_holding((data + hit)[-1], data[hit], first) &&
                   !odd_byte((data + hit)[-1], data[hit]))
                ++hit;
            EXPECT_EQ(scalar.next_hit(data, from, buffer.size(), first), hit) << first << " from " << from;
            std::size_t stop = from;
            while (stop < buffer.size() &&
                   std::string_view("\r\n\0\x1a", 4).find(data[stop]) == std::string_view::npos)
                ++stop;
            EXPECT_EQ(scalar.next_stop(data, from, buffer.size()), stop) << "from " << from;
            std::size_t rule_byte = from;
            while (rule_byte < buffer.size() && data[rule_byte] != '\r' && data[rule_byte] != 0 &&
                   data[rule_byte] != 26)
                ++rule_byte;
            EXPECT_EQ(scalar.next_rule_byte(data, from, buffer.size()), rule_byte) << "from " << from;
        }
    }
    EXPECT_EQ(scalar.next_hit(data, 1, buffer.size(), '3'), 3u) << "a 3 after CR LF";
    EXPECT_EQ(scalar.next_hit(data, 4, buffer.size(), '3'), 6u) << "a 3 after a CR alone";
    EXPECT_EQ(scalar.next_hit(data, 7, buffer.size(), '3'), 7u) << "the lone LF first";
}

// Every width gives the scalar search's answers, from and to every place of
// random buffers, and the lines wanted_lines finds lie where a line begins
// with the byte sought and end at the first CR after it.
TEST(LineSearch, EveryWidthFindsWhatTheScalarFinds) {
    std::mt19937 random(41);
    const std::string alphabet("ab3D\r\n\0\x1a", 8);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> chance(0, 63);
    const LineSearch& scalar = line_search(SearchWidth::scalar);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(static_cast<std::size_t>(round) * 3 + 1, 'a');
        const int often = 1 + round % 20;
        for (char& c : bytes)
            if (chance(random) < often) c = alphabet[pick(random)];
        const Buffer buffer(bytes, round % 2 == 0 ? '\n' : '\r');
        const char* data = buffer.data();
        const std::size_t size = buffer.size();
        for (const SearchWidth width : search_widths()) {
            const LineSearch& search = line_search(width);
            ASSERT_EQ(search.width, width);
            const std::string where =
                "round " + std::to_string(round) + ", width " + std::to_string(static_cast<int>(width));
            for (std::size_t from = 0; from <= size; from += 1 + from % 7) {
                for (const std::size_t end : {from, from + 1, from + 70, size}) {
                    if (end > size) continue;
                    for (const char first : {'3', 'D'})
                        ASSERT_EQ(search.next_hit(data, from, end, first),
                                  scalar.next_hit(data, from, end, first))
                            << where << ", from " << from << ", end " << end;
                    ASSERT_EQ(search.next_stop(data, from, end), scalar.next_stop(data, from, end))
                        << where << ", from " << from << ", end " << end;
                    ASSERT_EQ(search.next_rule_byte(data, from, end), scalar.next_rule_byte(data, from, end))
                        << where << ", from " << from << ", end " << end;
                }
                if (from != 0 && data[from - 1] != '\r') continue;  // wanted_lines starts at a line start
                for (const std::size_t room : {std::size_t{1}, std::size_t{3}, std::size_t{400}}) {
                    LineSpan got[400];
                    LineSpan wanted[400];
                    const WantedScan got_scan = search.wanted_lines(data, from, size, 'D', got, room);
                    const WantedScan wanted_scan = scalar.wanted_lines(data, from, size, 'D', wanted, room);
                    ASSERT_EQ(got_scan.count, wanted_scan.count) << where << ", from " << from;
                    ASSERT_EQ(got_scan.next, wanted_scan.next) << where << ", from " << from;
                    for (std::size_t i = 0; i < got_scan.count; ++i) {
                        ASSERT_EQ(got[i].data, wanted[i].data) << where << ", line " << i;
                        ASSERT_EQ(got[i].size, wanted[i].size) << where << ", line " << i;
                        const std::size_t start = static_cast<std::size_t>(got[i].data - data);
                        ASSERT_TRUE(starts_holding((data + start)[-1], data[start], 'D')) << where;
                        ASSERT_EQ(scalar.next_stop(data, start, size), start + got[i].size) << where;
                        ASSERT_EQ(data[start + got[i].size], '\r') << where;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tollog::timeacct
