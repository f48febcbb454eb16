#include "timeacct/file_table.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/failure_of.hpp"
#include "support/line_text.hpp"
#include "support/scratch_directory.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {
namespace {

using namespace std::string_literals;
using testing::failure_of;
using testing::ScratchDirectory;

TEST(FileTable, ReadsTheLinesOfAFile) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG.TIM", "3/01/87\r\nx\r\nD 00:01:02:03\r\n");
    FileTable files;
    files.open_for_reading("TOLLOG.TIM", kReadChannel);
    std::vector<std::string> lines;
    while (!files.end_of_file(kReadChannel))
        lines.emplace_back(testing::read_line(files.reader(kReadChannel)));
    EXPECT_EQ(lines, (std::vector<std::string>{"3/01/87", "x", "D 00:01:02:03"}));
    EXPECT_EQ(failure_of([&] { testing::read_line(files.reader(kReadChannel)); }), FailureCode::InputPastEnd);
    files.close(kReadChannel);
    EXPECT_FALSE(files.is_open(kReadChannel));
    EXPECT_EQ(dir.read_file("TOLLOG.TIM"), "3/01/87\r\nx\r\nD 00:01:02:03\r\n")
        << "the file read is left as it was";
}

TEST(FileTable, OpeningForReadingFails) {
    struct Case {
        const char* what;
        void (*prepare)(const ScratchDirectory&);
        FailureCode code;
    };
    const std::vector<Case> cases = {
        {"missing file", [](const ScratchDirectory&) {}, FailureCode::FileNotFound},
        {"a directory",
         [](const ScratchDirectory& d) { std::filesystem::create_directory(d.path() / "TOLLOG.TIM"); },
         FailureCode::PathFileAccessError},
        {"a dangling link",
         [](const ScratchDirectory& d) {
             std::filesystem::create_symlink("nowhere", d.path() / "TOLLOG.TIM");
         },
         FailureCode::FileNotFound},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        c.prepare(dir);
        const std::string before = dir.listing();
        FileTable files;
        EXPECT_EQ(failure_of([&] { files.open_for_reading("TOLLOG.TIM", kReadChannel); }), c.code) << c.what;
        EXPECT_FALSE(files.is_open(kReadChannel)) << c.what;
        EXPECT_EQ(dir.listing(), before) << c.what << ": nothing created";
    }
}

TEST(FileTable, AnUnreadableFileFails) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    ScratchDirectory dir;
    dir.write_file("TOLLOG.TIM", "a\r\n");
    ::chmod("TOLLOG.TIM", 0);
    FileTable files;
    EXPECT_EQ(failure_of([&] { files.open_for_reading("TOLLOG.TIM", kReadChannel); }),
              FailureCode::PathFileAccessError);
}

TEST(FileTable, OpeningAnOpenChannelFails) {
    ScratchDirectory dir;
    dir.write_file("a", "first\r\n");
    dir.write_file("b", "other\r\n");
    FileTable files;
    files.open_for_reading("a", 1);
    files.open_for_writing("w", 2);
    EXPECT_EQ(failure_of([&] { files.open_for_reading("b", 1); }), FailureCode::FileAlreadyOpen);
    EXPECT_EQ(failure_of([&] { files.open_for_writing("b", 1); }), FailureCode::FileAlreadyOpen);
    EXPECT_EQ(failure_of([&] { files.open_for_writing("x", 2); }), FailureCode::FileAlreadyOpen);
    EXPECT_EQ(failure_of([&] { files.open_for_reading("b", 2); }), FailureCode::FileAlreadyOpen);
    EXPECT_EQ(testing::read_line(files.reader(1)), "first") << "the open file stays as it was";
    EXPECT_EQ(dir.read_file("b"), "other\r\n");
    EXPECT_FALSE(dir.exists("x"));
}

TEST(FileTable, ChannelsOutOfUseFail) {
    ScratchDirectory dir;
    dir.write_file("a", "first\r\n");
    FileTable files;
    EXPECT_EQ(failure_of([&] { testing::read_line(files.reader(1)); }), FailureCode::BadFileName);
    EXPECT_EQ(failure_of([&] { files.end_of_file(2); }), FailureCode::BadFileName);
    EXPECT_EQ(failure_of([&] { files.write_line(2, "x"); }), FailureCode::BadFileName);
    EXPECT_EQ(failure_of([&] { files.open_for_reading("a", 3); }), FailureCode::BadFileName);
    EXPECT_EQ(failure_of([&] { files.open_for_reading("a", 0); }), FailureCode::BadFileName);
    EXPECT_FALSE(files.is_open(3));
    files.open_for_reading("a", 1);
    files.open_for_writing("w", 2);
    EXPECT_EQ(failure_of([&] { files.write_line(1, "x"); }), FailureCode::BadFileMode);
    EXPECT_EQ(failure_of([&] { testing::read_line(files.reader(2)); }), FailureCode::BadFileMode);
    EXPECT_EQ(dir.read_file("a"), "first\r\n");
}

TEST(FileTable, WritesLinesWithCrLf) {
    ScratchDirectory dir;
    const std::string long_line(200'000, 'y');  // more than the write buffer
    FileTable files;
    files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
    files.write_line(kWriteChannel, "5/01/87");
    files.write_line(kWriteChannel, "");
    files.write_line(kWriteChannel, long_line);
    files.write_line(kWriteChannel, "D\n\rx"s);
    files.close(kWriteChannel);
    EXPECT_FALSE(files.is_open(kWriteChannel));
    EXPECT_TRUE(dir.read_file("TOLLOG05.LOG") == "5/01/87\r\n\r\n" + long_line + "\r\nD\n\rx\r\n");
}

TEST(FileTable, OpeningForWritingCutsTheFileToNothing) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG05.LOG", "old content\r\nmore\r\n");
    FileTable files;
    files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
    files.close(kWriteChannel);
    EXPECT_EQ(dir.read_file("TOLLOG05.LOG"), "");

    dir.write_file("TOLLOG05.LOG", "old content\r\nmore\r\n");
    files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
    files.write_line(kWriteChannel, "new");
    files.close_all();
    EXPECT_EQ(dir.read_file("TOLLOG05.LOG"), "new\r\n");
}

// A month text typed with "/" or a NUL must not name a file anywhere but
// here: the open fails before anything is created.
TEST(FileTable, ANameReachingOutOfTheDirectoryIsRefused) {
    ScratchDirectory dir;
    // Without the refusal, "TOLLOG/x.LOG" and "TOLLOG/../sub/.LOG" would
    // be created in these.
    std::filesystem::create_directory(dir.path() / "TOLLOG");
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write_file("sub/TOLLOG.LOG", "kept\r\n");
    const std::string before = dir.listing();
    const std::vector<std::string> months = {"/x", "../x", "/../sub/", "a\0b"s, "\0"s};
    FileTable files;
    for (const std::string& month : months) {
        const std::string name = monthly_log_name(month);
        EXPECT_EQ(failure_of([&] { files.open_for_writing(name, kWriteChannel); }), FailureCode::BadFileName)
            << ::testing::PrintToString(month);
        EXPECT_EQ(failure_of([&] { files.open_for_reading(name, kReadChannel); }), FailureCode::BadFileName)
            << ::testing::PrintToString(month);
        EXPECT_FALSE(files.is_open(kWriteChannel));
    }
    EXPECT_EQ(failure_of([&] { files.open_for_writing("sub/TOLLOG.LOG", kWriteChannel); }),
              FailureCode::BadFileName);
    EXPECT_EQ(dir.listing(), before);
    EXPECT_EQ(dir.read_file("sub/TOLLOG.LOG"), "kept\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "TOLLOG"));
    EXPECT_FALSE(dir.exists("sub/.LOG"));
}

// A monthly log that is a link to a full device: the failure comes at the
// write that meets the full disk, or at the close for what was buffered.
TEST(FileTable, AFullDiskFailsNoLaterThanTheClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (std::size_t lines : {std::size_t{1}, std::size_t{100'000}}) {
        ScratchDirectory dir;
        std::filesystem::create_symlink("/dev/full", dir.path() / "TOLLOG05.LOG");
        FileTable files;
        files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
        const auto code = failure_of([&] {
            for (std::size_t i = 0; i < lines; ++i) files.write_line(kWriteChannel, "D 12345 00:01:02:03");
            files.close(kWriteChannel);
        });
        EXPECT_EQ(code, FailureCode::DiskFull) << lines << " lines";
        files.close(kWriteChannel);
        EXPECT_FALSE(files.is_open(kWriteChannel)) << "closed even though the write failed";
        EXPECT_EQ(failure_of([&] { files.close_all(); }), std::nullopt) << "the failure is raised once";
    }
}

TEST(FileTable, CloseAllClosesEveryChannelAndRaisesTheWriteFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ScratchDirectory dir;
    dir.write_file("TOLLOG.TIM", "a\r\n");
    std::filesystem::create_symlink("/dev/full", dir.path() / "TOLLOG05.LOG");
    FileTable files;
    files.open_for_reading("TOLLOG.TIM", kReadChannel);
    files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
    files.write_line(kWriteChannel, "a");
    EXPECT_EQ(failure_of([&] { files.close_all(); }), FailureCode::DiskFull);
    EXPECT_FALSE(files.is_open(kReadChannel));
    EXPECT_FALSE(files.is_open(kWriteChannel));

    files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
    files.write_line(kWriteChannel, "a");
    files.close_all_quietly();
    EXPECT_FALSE(files.is_open(kWriteChannel));
}

// A failure in the middle of an extraction leaves the lines written before
// it in the monthly log once the files are closed.
TEST(FileTable, ClosingAfterAFailureKeepsWhatWasWritten) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG.TIM", "5/01/87\r\nx\r\n");
    {
        FileTable files;
        files.open_for_reading("TOLLOG.TIM", kReadChannel);
        files.open_for_writing("TOLLOG5.LOG", kWriteChannel);
        const auto code = failure_of([&] {
            files.write_line(kWriteChannel, testing::read_line(files.reader(kReadChannel)));
            for (;;) testing::read_line(files.reader(kReadChannel));
        });
        EXPECT_EQ(code, FailureCode::InputPastEnd);
        files.close_all_quietly();
        EXPECT_EQ(dir.read_file("TOLLOG5.LOG"), "5/01/87\r\n");
    }
    {
        FileTable files;  // and when nobody closes, the table's end does
        files.open_for_writing("TOLLOG6.LOG", kWriteChannel);
        files.write_line(kWriteChannel, "6/01/87");
    }
    EXPECT_EQ(dir.read_file("TOLLOG6.LOG"), "6/01/87\r\n");
}

// A line copied in pieces when the work stops part-way (a read that fails,
// a terminating signal at a refill): the lines ended before it stay, its
// own text goes, also where a long one was written out in part.
TEST(FileTable, ClosingAfterAFailureDropsALineCutShort) {
    ScratchDirectory dir;
    for (const std::size_t cut : {std::size_t{10}, std::size_t{200'000}}) {
        FileTable files;
        files.open_for_writing("TOLLOG5.LOG", kWriteChannel);
        LineWriter& out = files.writer(kWriteChannel);
        out.write_line("5/01/87");
        out.put_text("D CAPAL ");
        out.end_line();
        out.put_text(std::string(cut, 'x'));
        files.close_all_quietly();
        EXPECT_EQ(dir.read_file("TOLLOG5.LOG"), "5/01/87\r\nD CAPAL \r\n") << "a cut line of " << cut;
    }
}

TEST(FileTable, ClosingAChannelNotOpenDoesNothing) {
    FileTable files;
    EXPECT_EQ(failure_of([&] {
                  files.close(1);
                  files.close(2);
                  files.close_all();
                  files.close_all();
              }),
              std::nullopt);
}

}  // namespace
}  // namespace tollog::timeacct
