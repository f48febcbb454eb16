/*
 * Reads the same bytes through a LineReader and through deliberately simple code, and requires the
 * same lines from both. A table of small cases written out by hand checks the simple reading
 * first; random files then compare it with the reader over buffer sizes, scan widths and reading
 * ahead. The reader's faster ways, seeking a first character, taking lines in batches and taking
 * records in pairs, are mixed with reading single lines, as they may give way to it at any point.
 * They must neither lose nor repeat a line where one way takes over from the other.
 */
#include "timeacct/line_reader.hpp"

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
#include "support/line_text.hpp"
#include "support/scratch_directory.hpp"

namespace tollog::timeacct {
namespace {

using namespace std::string_literals;
using testing::failure_of;
using testing::next_line_starting_with;
using testing::read_line;
using testing::ScratchDirectory;
using Lines = std::vector<std::string>;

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
// that follows it, which must leave the line in place.
Lines read_all(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
               ScanWidth width = widest_scan_width()) {
    LineReader reader = reader_of(dir, bytes, buffer_size, width);
    Lines lines;
    while (!reader.at_end()) {
        const std::string line = read_line(reader);
        // The end is asked for here and, when it is not reached, again by the loop, so a test that
        // used up a byte would show as a damaged next line.
        const bool end = reader.at_end();
        lines.emplace_back(line);
        if (end) break;
    }
    return lines;
}

// The rules read one byte at a time, as plainly as they can be written.
Lines plain_reading(std::string_view bytes) {
    // Kept free of buffers and blocks so that it can be checked by eye; the random tests take its
    // answer as the right one.
    Lines lines;
    std::size_t i = 0;
    // Byte 26 ends the file wherever it stands and is not stepped over, so both loops stop at it
    // and what follows is not read.
    auto at_end = [&] { return i == bytes.size() || bytes[i] == 26; };
    while (!at_end()) {
        std::string line;
        while (!at_end()) {
            const char c = bytes[i++];
            // Dropped before the other tests, so a NUL between LF and CR does not part them: in
            // "a", LF, NUL, CR, "b" the line still ends in LF when the CR comes, and the CR stays
            // in the line.
            if (c == 0) continue;
            // A CR ends the line unless the last byte kept is an LF. An LF by itself ends nothing,
            // so "ab", LF, CR, "cd" is one line.
            if (c == '\r' && (line.empty() || line.back() != '\n')) {
                // Only an LF directly after the CR belongs to the line end. With a NUL between
                // them the LF begins the next line.
                if (i < bytes.size() && bytes[i] == '\n') ++i;
                break;
            }
            line += c;
        }
        // Also reached when the file ends without a line end. A file of one NUL gives one empty
        // line: there was a byte to read, but nothing of it is kept.
        lines.push_back(line);
    }
    return lines;
}

struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
};

// The expected lines are written out by hand and not computed, so a mistake shared by the reader
// and the plain reading would show.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR alone", "ab\rcd\r", {"ab", "cd"}},
        {"LF alone reads as one line", "ab\ncd\n", {"ab\ncd\n"}},
        {"LF CR stays in the line", "ab\n\rcd\r\nef\r\n", {"ab\n\rcd", "ef"}},
        {"LF CR twice", "\n\r\n\rx\r", {"\n\r\n\rx"}},
        {"LF before a line end", "ab\n\n\r\r\n", {"ab\n\n\r"}},
        {"no final line end", "ab\r\ncd", {"ab", "cd"}},
        {"NUL dropped", "a\0b\0\r\n\0"s, {"ab", ""}},
        {"NUL between LF and CR", "a\n\0\rb\r"s, {"a\n\rb"}},
        {"NUL between CR and LF", "a\r\0\nb\r"s, {"a", "\nb"}},
        {"26 in the middle",
         "ab\r\ncd\x1a"
         "ef\r\ngh\r\n",
         {"ab", "cd"}},
        {"26 at a line start", "ab\r\n\x1a\r\ncd", {"ab"}},
        {"26 after a CR", "ab\r\x1a\n", {"ab"}},
        {"26 first",
         "\x1a"
         "ab\r\n",
         {}},
        {"empty lines", "\r\n\r\n\r\r", {"", "", "", ""}},
        {"CR CR LF", "a\r\r\n", {"a", ""}},
        {"LF after a CR LF", "a\r\n\nb", {"a", "\nb"}},
        {"empty file", "", {}},
        {"a NUL alone", "\0"s, {""}},
    };
    return table;
}

// The plain reading is held to the table as well, which is what entitles the later tests to use it
// as their measure.
TEST(LineReader, ReadsTheLinesOfEachCase) {
    ScratchDirectory dir;
    for (const Case& c : cases()) {
        EXPECT_EQ(read_all(dir, c.bytes, kReadBufferSize), c.lines) << c.what;
        EXPECT_EQ(plain_reading(c.bytes), c.lines) << c.what << " (plain reading)";
    }
}

// Declared ahead for the next test and defined further down. The default width has to stand here,
// because a default argument counts only from where it is declared.
Lines lines_starting_with(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                          std::string_view prefix, ScanWidth width = widest_scan_width());
Lines only_starting_with(const Lines& lines, std::string_view prefix);

// Buffer sizes from 1 byte up put a refill at every offset of each case.
TEST(LineReader, GivesTheSameLinesWhereverTheBufferEnds) {
    ScratchDirectory dir;
    for (const Case& c : cases()) {
        // The largest size is one more than the file, so the last round has the whole file in one
        // buffer with room to spare.
        for (std::size_t size = 1; size <= c.bytes.size() + 1; ++size) {
            EXPECT_EQ(read_all(dir, c.bytes, size), c.lines) << c.what << ", buffer of " << size;
            for (const char* prefix : {"a", "ab"})
                EXPECT_EQ(lines_starting_with(dir, c.bytes, size, prefix),
                          only_starting_with(c.lines, prefix))
                    << c.what << ", prefix \"" << prefix << "\", buffer of " << size;
        }
    }
}

// Random files of the bytes that matter, long enough to cross the 64-byte
// blocks of the scan, against the plain reading, with every scan width.
TEST(LineReader, AgreesWithThePlainReadingOnRandomFiles) {
    ScratchDirectory dir;
    // The seed is fixed, so the round named in a failure can be run again with the same bytes.
    std::mt19937 random(20240501);
    const std::string alphabet("ab\r\n\0\x1a", 6);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> rare(0, 40);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        // Lengths run from 0 to 897 bytes in steps of 3, so the files end at many places within a
        // block and the longest reach past fourteen blocks.
        const std::size_t length = static_cast<std::size_t>(round) * 3;
        for (std::size_t i = 0; i < length; ++i) {
            char c = alphabet[pick(random)];
            // One pick in six is a 26, and one in 41 of those is kept, about one byte in 246.
            // Without this most files would end after a few bytes and test little.
            if (c == 26 && rare(random) != 0) c = 'x';  // keep most files long
            bytes += c;
        }
        for (const ScanWidth width : widths())
            for (std::size_t size :
                 {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{100}, kReadBufferSize})
                ASSERT_EQ(read_all(dir, bytes, size, width), plain_reading(bytes))
                    << "round " << round << ", buffer of " << size << ", width " << static_cast<int>(width);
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
                       char first, ScanWidth width, std::uint64_t read_ahead_from = kReadAheadFrom) {
    LineReader reader = reader_of(dir, bytes, buffer_size, width, read_ahead_from);
    Lines lines;
    for (;;) {
        // An empty batch does not mean the end, only that no line could be given this way from
        // where the reader stands. One line is then sought and read singly before batches are
        // tried again; only a failed seek ends the loop.
        const std::span<const std::string_view> batch = reader.whole_lines(first, 3);
        // Copied into strings at once, before the next call on the reader can reuse the memory the
        // views point to.
        lines.insert(lines.end(), batch.begin(), batch.end());
        if (!batch.empty()) continue;
        if (!reader.seek(first)) break;
        lines.push_back(read_line(reader));
    }
    EXPECT_TRUE(reader.at_end());
    return lines;
}

Lines only_starting_with(const Lines& lines, std::string_view prefix) {
    Lines kept;
    for (const std::string& line : lines)
        if (line.starts_with(prefix)) kept.push_back(line);
    return kept;
}

// Mostly call-log-like lines, with now and then the bytes that make the
// bulk skip give way to reading line by line.
std::string random_file(std::mt19937& random, std::size_t tokens, bool odd_bytes) {
    // CR LF stands here three times to make it the likeliest token, 3 picks in 13. A token may
    // follow another without a line end, so digits and dates also turn up in the middle of lines.
    static const std::vector<std::string> common = {
        "\r\n", "\r\n", "\r\n", "\r", "a", "b", "3", "D", "1", "0", "3/05/87", "D 00:01:02:03", "10/01"};
    static const std::vector<std::string> odd = {"\n", "\n\r", std::string(1, '\0'), "\x1a"};
    std::uniform_int_distribution<std::size_t> pick_common(0, common.size() - 1);
    std::uniform_int_distribution<std::size_t> pick_odd(0, odd.size() - 1);
    std::uniform_int_distribution<int> chance(0, 99);
    std::string bytes;
    for (std::size_t i = 0; i < tokens; ++i) {
        if (odd_bytes && chance(random) < 3) {
            const std::string& token = odd[pick_odd(random)];
            // A 26 would cut off the rest of the file, so nine in ten are left out and the token
            // adds nothing. About one token in 1,300 is a 26 in the end.
            if (token != "\x1a" || chance(random) < 10) bytes += token;
        } else {
            bytes += common[pick_common(random)];
        }
    }
    return bytes;
}

TEST(LineReader, SeekFindsWhatReadingEveryLineFinds) {
    ScratchDirectory dir;
    for (const Case& c : cases()) {
        // The empty prefix matches all lines, even empty ones, and "\n" matches a line that begins
        // with a lone LF.
        for (const char* prefix : {"", "a", "c", "\n", "ab"}) {
            for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{64}, kReadBufferSize}) {
                const Lines wanted = only_starting_with(c.lines, prefix);
                EXPECT_EQ(lines_starting_with(dir, c.bytes, size, prefix), wanted)
                    << c.what << ", prefix \"" << prefix << "\", buffer of " << size;
            }
        }
    }
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Only the odd rounds contain the odd bytes; the even ones are plain files on which the
        // bulk skip can run undisturbed.
        const std::string bytes = random_file(random, static_cast<std::size_t>(round) * 4, round % 2 == 1);
        const Lines all = plain_reading(bytes);
        for (const char* prefix : {"3", "1", "10", "D", "", "b", "3/05"}) {
            const Lines wanted = only_starting_with(all, prefix);
            for (const ScanWidth width : widths()) {
                for (std::size_t size :
                     {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{200}, kReadBufferSize}) {
                    ASSERT_EQ(lines_starting_with(dir, bytes, size, prefix, width), wanted)
                        << "round " << round << ", prefix \"" << prefix << "\", buffer of " << size
                        << ", width " << static_cast<int>(width) << ", file "
                        << ::testing::PrintToString(bytes);
                    // Batches are asked for by a single character, so the longer prefixes and the
                    // empty one have no batch to compare.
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

// More lines in a buffer than the read-ahead finds in one: the reader finds
// the rest itself.
TEST(LineReader, ManyLinesInABufferReadAhead) {
    if (!ReadAhead::has_a_second_processor()) GTEST_SKIP() << "one processor: nothing is read ahead";
    ScratchDirectory dir;
    std::string bytes;
    // "D", LF, CR does not end a line, since a CR after an LF stays in it: for i = 7 the line runs
    // on into the next token and becomes "D", LF, CR, "D". At some 400,000 bytes the file fills
    // several buffers even of the larger size.
    for (int i = 0; bytes.size() < 400'000; ++i) bytes += i % 5 == 0 ? "x\r\n" : i % 7 == 0 ? "D\n\r" : "D\r";
    const Lines wanted = only_starting_with(plain_reading(bytes), "D");
    for (const ScanWidth width : widths())
        for (const std::size_t size : {std::size_t{4096}, std::size_t{65536}})
            EXPECT_EQ(lines_in_batches(dir, bytes, size, 'D', width, 0), wanted)
                << "buffer of " << size << ", width " << static_cast<int>(width);
}

// Records as the operations take them: a line that begins with "3" and
// no digit after it, and the next line after it that begins with "D".
using Records = std::vector<std::pair<std::string, std::string>>;

// A "3" begins a record when it stands alone or no digit follows: "3/05/87" does, "31" does not.
// The size is tested first because a line of one character has no second one to look at.
bool begins_record(std::string_view line) {
    return line.starts_with('3') && (line.size() == 1 || line[1] < '0' || line[1] > '9');
}

Records records_of(const Lines& lines) {
    Records records;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!begins_record(lines[i])) continue;
        std::size_t j = i + 1;
        while (j < lines.size() && !lines[j].starts_with('D')) ++j;
        // With no "D" line left, any later start would lack one too, so the search can end here.
        if (j == lines.size()) break;  // cut off by the end
        records.emplace_back(lines[i], lines[j]);
        // Goes on after the closing line. Starts passed over on the way belong to this record: the
        // lines "3", "3/05", "D" give the one record "3" and "D".
        i = j;
    }
    return records;
}

// Many at a time where plain_records can, the others one by one.
Records records_read(const ScratchDirectory& dir, std::string_view bytes, std::size_t buffer_size,
                     ScanWidth width, std::uint64_t read_ahead_from = kReadAheadFrom) {
    class Sink final : public LinePairSink {
    public:
        // Holds a reference to the caller's records, so pairs taken in bulk and those read singly
        // end up in one list in the order of the file.
        explicit Sink(Records& records) : records_(records) {}
        bool begins_pair(std::string_view line) override { return begins_record(line); }
        // The views are copied into strings here, while the lines they point to are certain to be
        // in place.
        void pair(std::string_view first, std::string_view last) override {
            records_.emplace_back(first, last);
        }

    private:
        Records& records_;
    };
    LineReader reader = reader_of(dir, bytes, buffer_size, width, read_ahead_from);
    Records records;
    Sink sink(records);
    for (;;) {
        // Takes what it can in bulk and may stop at any line, even before the first. The code
        // below then takes one record by hand, so the loop moves on in either case.
        reader.plain_records('3', 'D', sink);
        if (!reader.seek('3')) break;
        const std::string first = read_line(reader);
        // A line such as "31" begins with the character sought but no record. It is read and
        // passed over, and bulk reading is tried again after it.
        if (!begins_record(first)) continue;
        // A record cut off by the end is dropped, as records_of drops it.
        if (!reader.seek('D')) break;
        records.emplace_back(first, read_line(reader));
    }
    return records;
}

TEST(LineReader, PlainRecordsAreTheRecordsLineByLineReadingFinds) {
    ScratchDirectory dir;
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const std::string bytes = random_file(random, static_cast<std::size_t>(round) * 6, round % 3 == 1);
        const Records wanted = records_of(plain_reading(bytes));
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
            // Seven bytes is less than many of the lines, "D 00:01:02:03" being 13, so lines and
            // records keep crossing from one buffer to the next.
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
