#include "timeacct/line_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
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

// Each call writes the file "f" anew, so a reader from an earlier call should be finished with.
// The reader takes over the descriptor. Passing 0 for read_ahead_from asks for reading ahead even
// in files as small as these.
LineReader reader_of(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                     ScanWidth width = widest_scan_width(), std::uint64_t read_ahead_from = kReadAheadFrom) {
    dir.write_file("f", bytes);
    return LineReader(FileDescriptor(::open("f", O_RDONLY | O_CLOEXEC)), "f", buffer_size, width,
                      read_ahead_from);
}

// The scan widths this processor runs: each is held to the same lines.
std::vector<ScanWidth> widths() {
    // scan_widths fills the front of the array and returns how many it filled; the vector takes
    // only those.
    ScanWidth all[kScanWidths];
    return {all, all + scan_widths(all)};
}

// Every line until the end, each copied only after the end-of-file test
// that follows it, which must leave the line in place. However long a
// line, the reader hands it on in parts that lie in its buffer.
Lines read_all(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
               ScanWidth width = widest_scan_width()) {
    LineReader reader = reader_of(dir, bytes, buffer_size, width);
    Lines lines;
    while (!reader.at_end()) {
        LineText line;
        reader.take_line(line);
        EXPECT_TRUE(line.ended());
        EXPECT_LE(line.longest_part(), buffer_size) << "a part of " << line.longest_part() << " bytes";
        const bool end = reader.at_end();
        lines.emplace_back(line.text());
        if (end) break;
    }
    return lines;
}

TEST(LineReader, ReadsTheLinesOfEachCase) {
    ScratchDirectory dir;
    for (const LineRuleCase& c : line_rule_cases())
        EXPECT_EQ(read_all(dir, c.bytes, kReadBufferSize), c.lines) << c.what;
}

Lines lines_starting_with(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                          std::string_view prefix, ScanWidth width = widest_scan_width());

// What a search for a line may begin with: the bytes the rules treat apart
// among them (no line begins with a CR).
constexpr const char* kPrefixes[] = {"", "a", "ab", "c", "D", "3", "\n", "\n\r", "\r", "\r\n"};

// Buffer sizes from 1 byte up put a refill at every offset of each case.
TEST(LineReader, GivesTheSameLinesWhereverTheBufferEnds) {
    ScratchDirectory dir;
    for (const LineRuleCase& c : line_rule_cases()) {
        for (std::size_t size = 1; size <= c.bytes.size() + 1; ++size) {
            EXPECT_EQ(read_all(dir, c.bytes, size), c.lines) << c.what << ", buffer of " << size;
            for (const char* prefix : kPrefixes)
                EXPECT_EQ(lines_starting_with(dir, c.bytes, size, prefix), starting_with(c.lines, prefix))
                    << c.what << ", prefix \"" << prefix << "\", buffer of " << size;
        }
    }
}

// Random files of the bytes that matter, long enough to cross the 64-byte
// blocks of the scan, against the plain reading, with every scan width;
// then call logs with those bytes and with lines longer than most buffers.
TEST(LineReader, AgreesWithThePlainReadingOnRandomFiles) {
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
        for (const ScanWidth width : widths())
            for (std::size_t size :
                 {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{100}, kReadBufferSize})
                ASSERT_EQ(read_all(dir, bytes, size, width), plain_lines(bytes))
                    << "round " << round << ", buffer of " << size << ", width " << static_cast<int>(width);
    }
    for (int round = 0; round < 40; ++round) {
        const std::string bytes = varied_call_log(random, static_cast<std::size_t>(round) * 50,
                                                  {.odd_bytes = round % 2 == 0, .longest_line = 3000});
        for (const ScanWidth width : widths())
            for (std::size_t size : {std::size_t{1}, std::size_t{64}, std::size_t{1000}, kReadBufferSize})
                ASSERT_EQ(read_all(dir, bytes, size, width), plain_lines(bytes))
                    << "call log " << round << ", buffer of " << size << ", width " << static_cast<int>(width)
                    << ", file " << ::testing::PrintToString(bytes);
    }
}

// The lines that a seek for the prefix's first character and a look at
// the rest find, each copied after an end-of-file test.
Lines lines_starting_with(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                          std::string_view prefix, ScanWidth width) {
    LineReader reader = reader_of(dir, bytes, buffer_size, width);
    Lines lines;
    while (const auto line = next_line_starting_with(reader, prefix)) {
        reader.at_end();
        lines.emplace_back(*line);
    }
    // Once no further line matches, the search must have used up the file, not merely stopped
    // somewhere in it.
    EXPECT_TRUE(reader.at_end());
    return lines;
}

// The lines beginning with one character, as the listing takes them: as
// many at a time as whole_lines gives, the others one by one.
Lines lines_in_batches(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                       char first, ScanWidth width, std::uint64_t read_ahead_from = kReadAheadFrom,
                       std::function<void()> before_refill = {}) {
    LineReader reader = reader_of(dir, bytes, buffer_size, width, read_ahead_from);
    reader.before_refill(std::move(before_refill));
    Lines lines;
    for (;;) {
        const std::span<const std::string_view> batch = reader.whole_lines(first, 3);
        lines.insert(lines.end(), batch.begin(), batch.end());
        if (!batch.empty()) continue;
        if (!reader.seek(first)) break;
        lines.push_back(read_line(reader));
    }
    EXPECT_TRUE(reader.at_end());
    return lines;
}

TEST(LineReader, SeekFindsWhatReadingEveryLineFinds) {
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
            for (const ScanWidth width : widths()) {
                for (std::size_t size :
                     {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{200}, kReadBufferSize}) {
                    ASSERT_EQ(lines_starting_with(dir, bytes, size, prefix, width), wanted)
                        << "round " << round << ", prefix \"" << prefix << "\", buffer of " << size
                        << ", width " << static_cast<int>(width) << ", file "
                        << ::testing::PrintToString(bytes);
                    if (std::strlen(prefix) == 1) {
                        ASSERT_EQ(lines_in_batches(dir, bytes, size, prefix[0], width), wanted)
                            << "round " << round << ", prefix \"" << prefix << "\", buffer of " << size
                            << ", width " << static_cast<int>(width) << ", in batches, file "
                            << ::testing::PrintToString(bytes);
                        // Read ahead, the thread finds the lines of the
                        // buffers it reads while the reader has one to go on
                        // with, from each buffer's start.
                        if (size == 200) {
                            ASSERT_EQ(lines_in_batches(dir, bytes, size, prefix[0], width, 0), wanted)
                                << "round " << round << ", prefix \"" << prefix << "\", buffer of " << size
                                << ", width " << static_cast<int>(width) << ", read ahead, file "
                                << ::testing::PrintToString(bytes);
                        }
                    }
                }
            }
        }
    }
}

// More lines in a buffer than the read-ahead finds in one: the reader takes
// those the thread found, then finds the rest itself. The lines are plain
// but for an LF CR (an odd byte, where the thread's search stops) far
// apart, so that a buffer of 64 KiB or more holds more wanted lines than
// the thread has room for. The reader waits a little at each refill, so
// that the thread is a buffer or two ahead and works each out before the
// reader takes it.
TEST(LineReader, ManyLinesInABufferReadAhead) {
    if (!ReadAhead::has_a_second_processor()) GTEST_SKIP() << "one processor: nothing is read ahead";
    ScratchDirectory dir;
    std::string bytes;
    for (int i = 0; bytes.size() < 1'000'000; ++i)
        bytes += i % 5 == 0 ? "x\r\n" : i % 40'000 == 7 ? "D\n\r" : "D\r";
    const Lines wanted = starting_with(plain_lines(bytes), "D");
    const auto give_the_thread_time = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    for (const ScanWidth width : widths())
        for (const std::size_t size : {std::size_t{4096}, std::size_t{65536}, kReadBufferSize})
            EXPECT_EQ(lines_in_batches(dir, bytes, size, 'D', width, 0, give_the_thread_time), wanted)
                << "buffer of " << size << ", width " << static_cast<int>(width);
}

// Records as the operations take them: a date line of month 3, and the next
// line after it that begins with "D".
using Records = std::vector<testing::PlainRecord>;

bool begins_record(std::string_view line) { return is_date_line(line, "3"); }

// Many at a time where plain_records can, the others one by one.
Records records_read(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                     ScanWidth width, std::uint64_t read_ahead_from = kReadAheadFrom) {
    class Sink final : public LinePairSink {
    public:
        explicit Sink(Records& records) : records_(records) {}
        bool begins_pair(std::string_view line) override { return begins_record(line); }
        void pair(std::string_view first, std::string_view last) override {
            records_.push_back({std::string(first), std::string(last)});
        }

    private:
        Records& records_;
    };
    LineReader reader = reader_of(dir, bytes, buffer_size, width, read_ahead_from);
    Records records;
    Sink sink(records);
    for (;;) {
        reader.plain_records('3', 'D', sink);
        if (!reader.seek('3')) break;
        const std::string first = read_line(reader);
        if (!begins_record(first)) continue;
        if (!reader.seek('D')) break;
        records.push_back({first, read_line(reader)});
    }
    return records;
}

TEST(LineReader, PlainRecordsAreTheRecordsLineByLineReadingFinds) {
    ScratchDirectory dir;
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const std::string bytes =
            varied_call_log(random, static_cast<std::size_t>(round) * 6, {.odd_bytes = round % 3 == 1});
        const Records wanted = testing::plain_call_records(bytes, "3").records;
        for (const ScanWidth width : widths()) {
            for (std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{200},
                                     std::size_t{1000}, kReadBufferSize}) {
                ASSERT_EQ(records_read(dir, bytes, size, width), wanted)
                    << "round " << round << ", buffer of " << size << ", width " << static_cast<int>(width)
                    << ", file " << ::testing::PrintToString(bytes);
            }
            // Read ahead, the thread marks the blocks where records may
            // begin in those buffers that it reads while the reader has one
            // to go on with, which small buffers nearly always are.
            if (!ReadAhead::has_a_second_processor()) continue;
            for (std::size_t size : {std::size_t{7}, std::size_t{1000}}) {
                ASSERT_EQ(records_read(dir, bytes, size, width, 0), wanted)
                    << "round " << round << ", read ahead, buffer of " << size << ", width "
                    << static_cast<int>(width) << ", file " << ::testing::PrintToString(bytes);
            }
        }
    }
}

// The short lines before and after show that gathering the long one neither loses nor repeats
// anything around it.
TEST(LineReader, ReadsATenMegabyteLine) {
    ScratchDirectory dir;
    const std::string long_line(10'000'000, 'x');
    const Lines lines = read_all(dir, "a\r\n" + long_line + "\r\nz", kReadBufferSize);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a");
    // The message gives only the size, so a failure does not print ten million characters.
    EXPECT_TRUE(lines[1] == long_line) << "a line of " << lines[1].size() << " bytes";
    EXPECT_EQ(lines[2], "z");
}

TEST(LineReader, EndOfFileConsumesNothing) {
    ScratchDirectory dir;
    // The literal is split after \x1a because "c" is a hexadecimal digit and would be taken into
    // the escape. With a buffer of 4 bytes, the first fill ends exactly with the first line's CR
    // LF.
    LineReader reader = reader_of(dir,
                                  "\0a\r\nb\x1a"
                                  "c"s,
                                  4);
    EXPECT_FALSE(reader.at_end()) << "a NUL is a byte";
    EXPECT_FALSE(reader.at_end());
    EXPECT_EQ(read_line(reader), "a");
    EXPECT_FALSE(reader.at_end());
    // The 26 ends this line without a line end, and the "c" behind it is not read.
    EXPECT_EQ(read_line(reader), "b");
    EXPECT_TRUE(reader.at_end());
    EXPECT_TRUE(reader.at_end());
}

TEST(LineReader, ReadingAtTheEndFails) {
    ScratchDirectory dir;
    // Each file is paired with the number of lines that can be read from it before the failure.
    const std::vector<std::pair<std::string, int>> files = {{"", 0},
                                                            {"a\r\n", 1},
                                                            {"a", 1},
                                                            {"a\r\n\x1a"
                                                             "b\r\n",
                                                             1}};
    for (const auto& [bytes, lines] : files) {
        LineReader reader = reader_of(dir, bytes, 2);
        for (int i = 0; i < lines; ++i) read_line(reader);
        EXPECT_EQ(failure_of([&] { read_line(reader); }), FailureCode::InputPastEnd)
            << ::testing::PrintToString(bytes);
        // The failed read must leave the reader at the end. In the last file a second try that
        // stepped over the 26 would return "b" instead of failing.
        EXPECT_EQ(failure_of([&] { read_line(reader); }), FailureCode::InputPastEnd) << "and again";
    }
}

}  // namespace
}  // namespace tollog::timeacct
