#include "timeacct/line_source.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/failure_of.hpp"
#include "support/line_rule_cases.hpp"
#include "support/line_text.hpp"
#include "support/plain_reading.hpp"
#include "support/scratch_directory.hpp"
#include "support/varied_call_log.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {
namespace {

using namespace std::string_literals;
using testing::failure_of;
using testing::line_rule_cases;
using testing::LineRuleCase;
using testing::Lines;
using testing::LineText;
using testing::next_line_starting_with;
using testing::plain_lines;
using testing::read_line;
using testing::ScratchDirectory;
using testing::starting_with;
using testing::varied_call_log;

// Read ahead in a thread or where the lines are wanted.
enum class Ahead { no, yes };

LineSource reader_of(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                     SearchWidth width = widest_search_width(), PathCounts* counts = nullptr,
                     Ahead ahead = Ahead::no) {
    dir.write_file("f", bytes);
    ReadOptions options{buffer_size, width, counts};
    options.read_ahead = ahead == Ahead::yes;
    options.read_ahead_from = 0;
    return LineSource(FileDescriptor(::open("f", O_RDONLY | O_CLOEXEC)), "f", options);
}

// The search widths this processor runs: each is held to the same lines.
std::vector<SearchWidth> widths() { return {search_widths().begin(), search_widths().end()}; }

// Every line until the end, each copied only after the end-of-file test
// that follows it, which must leave the line in place. However long a
// line, the source hands it on in parts that lie in its buffer: the bytes
// of one read, and the unfinished line kept in front of them.
Lines read_all(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
               SearchWidth width = widest_search_width(), Ahead ahead = Ahead::no) {
    LineSource reader = reader_of(dir, bytes, buffer_size, width, nullptr, ahead);
    Lines lines;
    while (!reader.at_end()) {
        LineText line;
        reader.take_line(line);
        EXPECT_TRUE(line.ended());
        EXPECT_LE(line.longest_part(), 2 * buffer_size) << "a part of " << line.longest_part() << " bytes";
        const bool end = reader.at_end();
        lines.emplace_back(line.text());
        if (end) break;
    }
    return lines;
}

TEST(LineSource, ReadsTheLinesOfEachCase) {
    ScratchDirectory dir;
    for (const LineRuleCase& c : line_rule_cases())
        EXPECT_EQ(read_all(dir, c.bytes, kReadBufferSize), c.lines) << c.what;
}

Lines lines_starting_with(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                          std::string_view prefix, SearchWidth width = widest_search_width());
Lines lines_in_batches(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                       char first, SearchWidth width, PathCounts* counts = nullptr, Ahead ahead = Ahead::no);

// What a search for a line may begin with: the bytes the rules treat apart
// among them (no line begins with a CR).
constexpr const char* kPrefixes[] = {"", "a", "ab", "c", "D", "3", "\n", "\n\r", "\r", "\r\n"};

// Buffer sizes from 1 byte up put a refill at every offset of each case.
TEST(LineSource, GivesTheSameLinesWhereverTheBufferEnds) {
    ScratchDirectory dir;
    for (const LineRuleCase& c : line_rule_cases()) {
        for (std::size_t size = 1; size <= c.bytes.size() + 1; ++size) {
            EXPECT_EQ(read_all(dir, c.bytes, size), c.lines) << c.what << ", buffer of " << size;
            for (const char* prefix : kPrefixes) {
                const Lines wanted = starting_with(c.lines, prefix);
                EXPECT_EQ(lines_starting_with(dir, c.bytes, size, prefix), wanted)
                    << c.what << ", prefix \"" << prefix << "\", buffer of " << size;
                // The thread's first CR of a buffer may be a line's text.
                if (std::strlen(prefix) == 1) {
                    EXPECT_EQ(lines_in_batches(dir, c.bytes, size, prefix[0], widest_search_width(), nullptr,
                                               Ahead::yes),
                              wanted)
                        << c.what << ", prefix \"" << prefix << "\", buffer of " << size << ", read ahead";
                }
            }
        }
    }
}

// Random files of the bytes that matter, long enough to cross the 64-byte
// blocks of the search, against the plain reading, with every search width;
// then call logs with those bytes and with lines longer than most buffers.
TEST(LineSource, AgreesWithThePlainReadingOnRandomFiles) {
    ScratchDirectory dir;
    std::mt19937 random(20240501);
    const std::string alphabet("ab\r\n\0\x1a", 6);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> rare(0, 40);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const std::size_t length = static_cast<std::size_t>(round) * 3;
        for (std::size_t i = 0; i < length; ++i) {
            char c = alphabet[pick(random)];
            if (c == 26 && rare(random) != 0) c = 'x';  // keep most files long
            bytes += c;
        }
        for (const SearchWidth width : widths())
            for (std::size_t size :
                 {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{100}, kReadBufferSize})
                ASSERT_EQ(read_all(dir, bytes, size, width), plain_lines(bytes))
                    << "round " << round << ", buffer of " << size << ", width " << static_cast<int>(width);
    }
    for (int round = 0; round < 40; ++round) {
        const std::string bytes = varied_call_log(random, static_cast<std::size_t>(round) * 50,
                                                  {.odd_bytes = round % 2 == 0, .longest_line = 3000});
        for (const SearchWidth width : widths())
            for (std::size_t size : {std::size_t{1}, std::size_t{64}, std::size_t{1000}, kReadBufferSize})
                for (const Ahead ahead : {Ahead::no, size < 64 ? Ahead::no : Ahead::yes})
                    ASSERT_EQ(read_all(dir, bytes, size, width, ahead), plain_lines(bytes))
                        << "call log " << round << ", buffer of " << size << ", width "
                        << static_cast<int>(width) << (ahead == Ahead::yes ? ", read ahead" : "") << ", file "
                        << ::testing::PrintToString(bytes);
    }
}

// The lines that a search for the prefix's first character and a look at
// the rest find, each copied after an end-of-file test.
Lines lines_starting_with(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                          std::string_view prefix, SearchWidth width) {
    LineSource reader = reader_of(dir, bytes, buffer_size, width);
    Lines lines;
    while (const auto line = next_line_starting_with(reader, prefix)) {
        reader.at_end();
        lines.emplace_back(*line);
    }
    EXPECT_TRUE(reader.at_end());
    return lines;
}

// The lines beginning with one character, as the listing takes them: as
// many at a time as wanted_lines gives, the others one by one.
Lines lines_in_batches(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                       char first, SearchWidth width, PathCounts* counts, Ahead ahead) {
    LineSource reader = reader_of(dir, bytes, buffer_size, width, counts, ahead);
    Lines lines;
    for (;;) {
        const std::span<const LineSpan> batch = reader.wanted_lines(first);
        for (const LineSpan& line : batch) lines.emplace_back(line.data, line.size);
        if (!batch.empty()) continue;
        LineText line;
        if (!reader.take_next(first, line)) break;
        lines.push_back(line.text());
    }
    EXPECT_TRUE(reader.at_end());
    return lines;
}

TEST(LineSource, TakeNextFindsWhatReadingEveryLineFinds) {
    ScratchDirectory dir;
    for (const LineRuleCase& c : line_rule_cases()) {
        for (const char* prefix : kPrefixes) {
            for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{64}, kReadBufferSize}) {
                const Lines wanted = starting_with(c.lines, prefix);
                EXPECT_EQ(lines_starting_with(dir, c.bytes, size, prefix), wanted)
                    << c.what << ", prefix \"" << prefix << "\", buffer of " << size;
            }
        }
    }
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const std::string bytes =
            varied_call_log(random, static_cast<std::size_t>(round) * 4, {.odd_bytes = round % 2 == 1});
        const Lines all = plain_lines(bytes);
        for (const char* prefix : {"3", "1", "10", "D", "", "b", "3/05"}) {
            const Lines wanted = starting_with(all, prefix);
            for (const SearchWidth width : widths()) {
                for (std::size_t size :
                     {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{200}, kReadBufferSize}) {
                    ASSERT_EQ(lines_starting_with(dir, bytes, size, prefix, width), wanted)
                        << "round " << round << ", prefix \"" << prefix << "\", buffer of " << size
                        << ", width " << static_cast<int>(width) << ", file "
                        << ::testing::PrintToString(bytes);
                    if (std::strlen(prefix) != 1) continue;
                    for (const Ahead ahead : {Ahead::no, size < 64 ? Ahead::no : Ahead::yes}) {
                        ASSERT_EQ(lines_in_batches(dir, bytes, size, prefix[0], width, nullptr, ahead),
                                  wanted)
                            << "round " << round << ", prefix \"" << prefix << "\", buffer of " << size
                            << ", width " << static_cast<int>(width) << ", in batches"
                            << (ahead == Ahead::yes ? ", read ahead" : "") << ", file "
                            << ::testing::PrintToString(bytes);
                    }
                }
            }
        }
    }
}

// Many wanted lines in a buffer, far apart an LF CR (an odd byte, where a
// batch stops): most lines are found many at a time, the odd ones one by
// one, and together they are the lines reading every line finds.
TEST(LineSource, FindsMostWantedLinesManyAtATime) {
    ScratchDirectory dir;
    std::string bytes;
    for (int i = 0; bytes.size() < 1'000'000; ++i)
        bytes += i % 5 == 0 ? "x\r\n" : i % 40'000 == 7 ? "D\n\r" : "D\r";
    const Lines wanted = starting_with(plain_lines(bytes), "D");
    for (const SearchWidth width : widths()) {
        for (const std::size_t size : {std::size_t{4096}, std::size_t{65536}, kReadBufferSize}) {
            for (const Ahead ahead : {Ahead::no, Ahead::yes}) {
                PathCounts counts;
                EXPECT_EQ(lines_in_batches(dir, bytes, size, 'D', width, &counts, ahead), wanted)
                    << "buffer of " << size << ", width " << static_cast<int>(width);
#ifdef TOLLOG_PATH_COUNTS
                EXPECT_GT(counts.batched_lines + counts.lines_ahead, wanted.size() * 9 / 10)
                    << "buffer of " << size;
                EXPECT_GT(counts.rule_lines, 0u) << "the lines with an LF CR";
                if (ahead == Ahead::yes && ReadAhead::has_a_second_processor()) {
                    EXPECT_GE(counts.buffers_ahead, bytes.size() / size) << "buffer of " << size;
                    // The thread searches the first half of each buffer; its
                    // room holds all the lines there of a small buffer, and
                    // a larger one's beyond the room or the first LF CR are
                    // found here.
                    if (size == 4096) {
                        EXPECT_GT(counts.lines_ahead, wanted.size() * 4 / 10);
                    }
                    EXPECT_GT(counts.lines_ahead, 0u) << "buffer of " << size;
                }
#endif
            }
        }
    }
}

// Records as the operations take them: a date line of month 3, and the next
// line after it that begins with "D".
using Records = std::vector<testing::PlainRecord>;

bool begins_record(std::string_view line) { return is_date_line(line, "3"); }

// As the record scan takes them: the next line that begins with "3", and
// where it begins a record, the next line after it that begins with "D".
Records records_read(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                     SearchWidth width, PathCounts* counts = nullptr, Ahead ahead = Ahead::no) {
    LineSource reader = reader_of(dir, bytes, buffer_size, width, counts, ahead);
    Records records;
    for (;;) {
        LineText first;
        if (!reader.take_next('3', first)) break;
        if (!begins_record(first.text())) continue;
        LineText last;
        if (!reader.take_next('D', last)) break;
        records.push_back({first.text(), last.text()});
    }
    return records;
}

TEST(LineSource, RecordsAreTheRecordsLineByLineReadingFinds) {
    ScratchDirectory dir;
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const std::string bytes =
            varied_call_log(random, static_cast<std::size_t>(round) * 6, {.odd_bytes = round % 3 == 1});
        const Records wanted = testing::plain_call_records(bytes, "3").records;
        for (const SearchWidth width : widths()) {
            for (std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{200},
                                     std::size_t{1000}, kReadBufferSize}) {
                ASSERT_EQ(records_read(dir, bytes, size, width), wanted)
                    << "round " << round << ", buffer of " << size << ", width " << static_cast<int>(width)
                    << ", file " << ::testing::PrintToString(bytes);
            }
            // The thread reads every buffer; the records are the same.
            for (std::size_t size : {std::size_t{64}, std::size_t{1000}})
                ASSERT_EQ(records_read(dir, bytes, size, width, nullptr, Ahead::yes), wanted)
                    << "round " << round << ", read ahead, buffer of " << size << ", width "
                    << static_cast<int>(width) << ", file " << ::testing::PrintToString(bytes);
        }
    }
}

// Where the first lines asked for begin with "3", the thread finds the
// lines that begin with "3" in the first half of each buffer, up to its
// first odd byte, and the records are still those that reading every line
// finds.
TEST(LineSource, TakesTheRecordsFirstLinesFromTheThread) {
    ScratchDirectory dir;
    std::mt19937 random(31);
    for (const bool odd_bytes : {false, true}) {
        const std::string bytes = varied_call_log(random, 3000, {.odd_bytes = odd_bytes});
        const Records wanted = testing::plain_call_records(bytes, "3").records;
        for (const SearchWidth width : widths()) {
            for (const std::size_t size : {std::size_t{4096}, kReadBufferSize}) {
                PathCounts counts;
                ASSERT_EQ(records_read(dir, bytes, size, width, &counts, Ahead::yes), wanted)
                    << "buffer of " << size << ", width " << static_cast<int>(width) << ", odd bytes "
                    << odd_bytes;
#ifdef TOLLOG_PATH_COUNTS
                // An odd byte ends the thread's search of a buffer.
                if (!odd_bytes && ReadAhead::has_a_second_processor()) {
                    EXPECT_GT(counts.lines_ahead, wanted.size() / 4) << "buffer of " << size;
                }
#endif
            }
        }
    }
}

// Each way of the source runs where it is meant to, as the counts of a test
// build show, and gives the records that reading every line gives.
TEST(LineSource, EachWayRunsWhereItIsMeantTo) {
#ifndef TOLLOG_PATH_COUNTS
    GTEST_SKIP() << "counted in test builds only";
#else
    struct Way {
        const char* what;
        std::string bytes;
        std::size_t buffer;
        std::size_t PathCounts::*way;
        bool taken;
    };
    const std::string plain = "3a\r\nx\r\nD1\r\n3b\r\nD2\r\n";
    const std::string cut = "3a\r\nD" + std::string(50, 'x') + "\r\n3b\r\nD2";
    const std::string long_line = "3a\r\nD" + std::string(5000, 'x') + "\r\n3b\r\nD2\r\n";
    const std::vector<Way> ways = {
        {"plain lines are taken whole", plain, 4096, &PathCounts::whole_lines, true},
        {"plain lines, none by the rules", plain, 4096, &PathCounts::rule_lines, false},
        {"a NUL goes to the rules", "3a\r\nD\0 1\r\n"s, 4096, &PathCounts::rule_lines, true},
        {"a lone LF goes to the rules", "3a\nb\r\nD1\r\n", 4096, &PathCounts::rule_lines, true},
        {"a 26 goes to the rules", "3a\r\nD1\r\n3b\x1a\r\nD2\r\n", 4096, &PathCounts::rule_lines, true},
        {"a line the buffer cuts is moved to its front", cut, 32, &PathCounts::moved_refills, true},
        {"a line the buffer cuts, none streamed", cut, 128, &PathCounts::streamed_refills, false},
        {"a line longer than the buffer is streamed", long_line, 64, &PathCounts::streamed_refills, true},
    };
    ScratchDirectory dir;
    for (const Way& w : ways) {
        for (const SearchWidth width : widths()) {
            PathCounts counts;
            EXPECT_EQ(records_read(dir, w.bytes, w.buffer, width, &counts),
                      testing::plain_call_records(w.bytes, "3").records)
                << w.what;
            EXPECT_EQ(counts.*(w.way) != 0, w.taken) << w.what << ", width " << static_cast<int>(width);
        }
    }
#endif
}

TEST(LineSource, ReadsATenMegabyteLine) {
    ScratchDirectory dir;
    const std::string long_line(10'000'000, 'x');
    const Lines lines = read_all(dir, "a\r\n" + long_line + "\r\nz", kReadBufferSize);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_TRUE(lines[1] == long_line) << "a line of " << lines[1].size() << " bytes";
    EXPECT_EQ(lines[2], "z");
}

TEST(LineSource, EndOfFileConsumesNothing) {
    ScratchDirectory dir;
    LineSource reader = reader_of(dir,
                                  "\0a\r\nb\x1a"
                                  "c"s,
                                  4);
    EXPECT_FALSE(reader.at_end()) << "a NUL is a byte";
    EXPECT_FALSE(reader.at_end());
    EXPECT_EQ(read_line(reader), "a");
    EXPECT_FALSE(reader.at_end());
    EXPECT_EQ(read_line(reader), "b");
    EXPECT_TRUE(reader.at_end());
    EXPECT_TRUE(reader.at_end());
}

TEST(LineSource, ReadingAtTheEndFails) {
    ScratchDirectory dir;
    const std::vector<std::pair<std::string, int>> files = {{"", 0},
                                                            {"a\r\n", 1},
                                                            {"a", 1},
                                                            {"a\r\n\x1a"
                                                             "b\r\n",
                                                             1}};
    for (const auto& [bytes, lines] : files) {
        LineSource reader = reader_of(dir, bytes, 2);
        for (int i = 0; i < lines; ++i) read_line(reader);
        EXPECT_EQ(failure_of([&] { read_line(reader); }), FailureCode::InputPastEnd)
            << ::testing::PrintToString(bytes);
        EXPECT_EQ(failure_of([&] { read_line(reader); }), FailureCode::InputPastEnd) << "and again";
    }
}

}  // namespace
}  // namespace tollog::timeacct
