/*
 * Drives a FileTable over real files: a channel is opened for reading or writing, lines pass
 * through its reader or writer, and the close puts a written file in place under its name.
 * Failures are compared as codes through failure_of, and directory listings show what an operation
 * created or left behind. File names are mostly relative, so a test depends on its scratch
 * directory being the current one before the table opens anything. The scratch directory is
 * declared before the table, so the table is destroyed first and drops an unfinished file while
 * the directory still stands.
 */
#include "timeacct/file_table.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/failure_of.hpp"
#include "support/file_size_limit.hpp"
#include "support/line_text.hpp"
#include "support/scratch_directory.hpp"
#include "terminal/process/program_exit.hpp"
#include "terminal/process/signal_watch.hpp"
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
    // The last line ends in CR LF, so at_end turns true straight after it: three lines come out
    // and no empty fourth.
    while (!files.reader(kReadChannel).at_end())
        lines.emplace_back(testing::read_line(files.reader(kReadChannel)));
    EXPECT_EQ(lines, (std::vector<std::string>{"3/01/87", "x", "D 00:01:02:03"}));
    // The end must be asked for before each read, since a read past it raises. The failure does
    // not close the channel, which is still closed by hand below.
    EXPECT_EQ(failure_of([&] { testing::read_line(files.reader(kReadChannel)); }), FailureCode::InputPastEnd);
    files.close(kReadChannel);
    EXPECT_FALSE(files.is_open(kReadChannel));
    EXPECT_EQ(dir.read_file("TOLLOG.TIM"), "3/01/87\r\nx\r\nD 00:01:02:03\r\n")
        << "the file read is left as it was";
}

// A failed open must leave the channel closed and the directory as it was, whatever stands at the
// name.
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
             // The open follows the link to a target that does not exist, so the result is the
             // same as for no file at all.
             std::filesystem::create_symlink("nowhere", d.path() / "TOLLOG.TIM");
         },
         FailureCode::FileNotFound},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        c.prepare(dir);
        // Taken after the case has been prepared, so a difference below can only come from the
        // open.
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
    // Mode 0 leaves the file visible but denies it even to its owner, so the code differs from
    // that of a missing file.
    EXPECT_EQ(failure_of([&] { files.open_for_reading("TOLLOG.TIM", kReadChannel); }),
              FailureCode::PathFileAccessError);
}

// A channel in use takes no second file, in either mode. The refusal must come before the new name
// is touched: "b" keeps its content and "x" is never made.
TEST(FileTable, OpeningAnOpenChannelFails) {
    ScratchDirectory dir;
    dir.write_file("a", "first\r\n");
    dir.write_file("b", "other\r\n");
    FileTable files;
    files.open_for_reading("a", 1);
    files.open_for_writing("w", 2);
    // The four attempts cover each pairing of the mode held with the mode asked for; channel 1 is
    // held for reading and channel 2 for writing.
    EXPECT_EQ(failure_of([&] { files.open_for_reading("b", 1); }), FailureCode::FileAlreadyOpen);
    EXPECT_EQ(failure_of([&] { files.open_for_writing("b", 1); }), FailureCode::FileAlreadyOpen);
    EXPECT_EQ(failure_of([&] { files.open_for_writing("x", 2); }), FailureCode::FileAlreadyOpen);
    EXPECT_EQ(failure_of([&] { files.open_for_reading("b", 2); }), FailureCode::FileAlreadyOpen);
    EXPECT_EQ(testing::read_line(files.reader(1)), "first") << "the open file stays as it was";
    EXPECT_EQ(dir.read_file("b"), "other\r\n");
    EXPECT_FALSE(dir.exists("x"));
}

// Two codes are told apart: BadFileName for a channel that is not open or a number the table does
// not have, BadFileMode for an open channel used in the wrong direction.
TEST(FileTable, ChannelsOutOfUseFail) {
    ScratchDirectory dir;
    dir.write_file("a", "first\r\n");
    FileTable files;
    EXPECT_EQ(failure_of([&] { testing::read_line(files.reader(1)); }), FailureCode::BadFileName);
    EXPECT_EQ(failure_of([&] { files.reader(2).at_end(); }), FailureCode::BadFileName);
    EXPECT_EQ(failure_of([&] { files.writer(2).write_line("x"); }), FailureCode::BadFileName);
    // 0 and 3 lie just outside the channel numbers 1 and 2. The file "a" exists, so the failure
    // comes from the number alone.
    EXPECT_EQ(failure_of([&] { files.open_for_reading("a", 3); }), FailureCode::BadFileName);
    EXPECT_EQ(failure_of([&] { files.open_for_reading("a", 0); }), FailureCode::BadFileName);
    // Asking about a number out of range answers false and does not raise, unlike opening it.
    EXPECT_FALSE(files.is_open(3));
    files.open_for_reading("a", 1);
    files.open_for_writing("w", 2);
    // Both channels are open from here on, so the same kind of call that gave BadFileName above
    // now gives BadFileMode.
    EXPECT_EQ(failure_of([&] { files.writer(1).write_line("x"); }), FailureCode::BadFileMode);
    EXPECT_EQ(failure_of([&] { testing::read_line(files.reader(2)); }), FailureCode::BadFileMode);
    EXPECT_EQ(dir.read_file("a"), "first\r\n");
}

TEST(FileTable, WritesLinesWithCrLf) {
    ScratchDirectory dir;
    const std::string long_line(200'000, 'y');  // more than the write buffer
    FileTable files;
    files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
    files.writer(kWriteChannel).write_line("5/01/87");
    files.writer(kWriteChannel).write_line("");
    files.writer(kWriteChannel).write_line(long_line);
    // A CR or LF inside a line is written as it stands; only the CR LF at the end is added.
    files.writer(kWriteChannel).write_line("D\n\rx"s);
    files.close(kWriteChannel);
    EXPECT_FALSE(files.is_open(kWriteChannel));
    // The sizes add up to 9 + 2 + 200,002 + 6 = 200,019 bytes. Comparing inside EXPECT_TRUE keeps
    // a mismatch from printing both texts in full.
    EXPECT_TRUE(dir.read_file("TOLLOG05.LOG") == "5/01/87\r\n\r\n" + long_line + "\r\nD\n\rx\r\n");
}

// The file of that name stays as it was while the new one is written, and
// is replaced at the close by a file of its mode; with no file there, the
// new one has the mode an ordinary new file has.
TEST(FileTable, ClosingReplacesTheFileOfThatName) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG05.LOG", "old content\r\nmore\r\n");
    ::chmod("TOLLOG05.LOG", 0600);
    // The umask belongs to the whole process, so it is fixed here to make the modes below
    // predictable and put back before the last checks.
    const mode_t umask_before = ::umask(022);
    FileTable files;
    files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
    files.writer(kWriteChannel).write_line(std::string(100'000, 'n'));
    EXPECT_EQ(dir.read_file("TOLLOG05.LOG"), "old content\r\nmore\r\n") << "not touched before the close";
    EXPECT_EQ(dir.listing(), "TOLLOG05.LOG\n") << "the new file has no name yet";
    files.close_all();
    EXPECT_EQ(dir.read_file("TOLLOG05.LOG"), std::string(100'000, 'n') + "\r\n");
    EXPECT_EQ(dir.listing(), "TOLLOG05.LOG\n") << "no temporary file is left";
    struct stat status {};
    ASSERT_EQ(::lstat("TOLLOG05.LOG", &status), 0);
    // The mask drops the file type and keeps the permission bits. 0600 can only have come from the
    // replaced file, as a new file under this umask would have 0644.
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // No file of this name exists, so the mode comes from the umask: 0666 without 022 is 0644.
    files.open_for_writing("TOLLOG06.LOG", kWriteChannel);
    files.close(kWriteChannel);
    ::umask(umask_before);
    EXPECT_EQ(dir.read_file("TOLLOG06.LOG"), "") << "nothing written: an empty file";
    ASSERT_EQ(::lstat("TOLLOG06.LOG", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// A link at the name, to the call log or to any file anywhere, is replaced
// by the new file; what it pointed to stays byte for byte.
TEST(FileTable, ALinkAtTheNameIsReplacedNotWrittenThrough) {
    struct Case {
        const char* what;
        void (*link)(const std::filesystem::path& name, const std::filesystem::path& outside);
    };
    namespace fs = std::filesystem;
    const std::vector<Case> cases = {
        {"a symbolic link to the call log",
         [](const fs::path& name, const fs::path&) { fs::create_symlink("TOLLOG.TIM", name); }},
        {"a hard link to the call log",
         [](const fs::path& name, const fs::path&) { fs::create_hard_link("TOLLOG.TIM", name); }},
        {"a symbolic link out of the directory",
         [](const fs::path& name, const fs::path& outside) { fs::create_symlink(outside, name); }},
        {"a dangling symbolic link",
         [](const fs::path& name, const fs::path& outside) {
             // Writing through this link would create the missing target, which is why its absence
             // is checked after the close.
             fs::create_symlink(outside.string() + ".missing", name);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The work directory lies one level down, so a file outside it is still within the scratch
        // directory and can be checked.
        ScratchDirectory outer;
        outer.write_file("elsewhere", "not the program's\r\n");
        const fs::path outside = outer.path() / "elsewhere";
        fs::create_directory(outer.path() / "work");
        // The table opens names relative to the current directory, so this must come before the
        // links are made and the files opened. The outer directory's own helpers still take paths
        // from its root, hence "work/" in them.
        fs::current_path(outer.path() / "work");
        const std::string call_log = "3/01/87 a\r\nD A 00:00:01:00\r\n";
        outer.write_file("work/TOLLOG.TIM", call_log);
        c.link("TOLLOG03.LOG", outside);

        FileTable files;
        files.open_for_reading("TOLLOG.TIM", kReadChannel);
        files.open_for_writing("TOLLOG03.LOG", kWriteChannel);
        // The output is made from the call log while it is still open for reading. In the first
        // two cases a write through the link would overwrite the very file being read.
        files.writer(kWriteChannel).write_line(testing::read_line(files.reader(kReadChannel)));
        files.close_all();

        EXPECT_EQ(outer.read_file("work/TOLLOG.TIM"), call_log);
        EXPECT_EQ(outer.read_file("elsewhere"), "not the program's\r\n");
        EXPECT_EQ(fs::exists(outer.path() / "elsewhere.missing"), false);
        // symlink_status looks at the entry itself; following a link here would accept one that
        // still points to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("TOLLOG03.LOG")));
        EXPECT_EQ(outer.read_file("work/TOLLOG03.LOG"), "3/01/87 a\r\n");
        // A single link shows that the name has a file of its own. In the hard link case, writing
        // in place would have left the count at 2.
        EXPECT_EQ(fs::hard_link_count("TOLLOG03.LOG"), 1u);
    }
}

// The call log reached through symbolic links that lead to the monthly
// log's name: replacing that entry would change what TOLLOG.TIM reads, so
// nothing is made and the call log stays. A hard link of the call log at
// the name, as above, is no such entry: TOLLOG.TIM keeps its file.
TEST(FileTable, AnEntryTheCallLogsNameLeadsToIsNotReplaced) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        void (*make)(const fs::path& dir);  // the call log's records are in "calls"
        bool refused;
    };
    const std::vector<Case> cases = {
        {"TOLLOG.TIM a link to the name",
         [](const fs::path&) {
             // The records move to the monthly log's name, so TOLLOG.TIM reads exactly the entry
             // that a close would replace.
             fs::rename("calls", "TOLLOG03.LOG");
             fs::create_symlink("TOLLOG03.LOG", "TOLLOG.TIM");
         },
         true},
        {"the link by the directory's absolute name",
         [](const fs::path& dir) {
             // The link holds a full path, so comparing its text with the bare name would not
             // reveal that both are the same entry.
             fs::rename("calls", "TOLLOG03.LOG");
             fs::create_symlink(dir / "TOLLOG03.LOG", "TOLLOG.TIM");
         },
         true},
        {"through a link to the directory",
         [](const fs::path&) {
             fs::rename("calls", "TOLLOG03.LOG");
             // "here" leads back to this directory, so here/TOLLOG03.LOG and TOLLOG03.LOG are one
             // entry under two spellings.
             fs::create_symlink(".", "here");
             fs::create_symlink("here/TOLLOG03.LOG", "TOLLOG.TIM");
         },
         true},
        {"a chain of links to the name",
         [](const fs::path&) {
             fs::rename("calls", "TOLLOG03.LOG");
             // The first link names only "middle"; the monthly log's name appears after a second
             // step, so the whole chain has to be followed.
             fs::create_symlink("TOLLOG03.LOG", "middle");
             fs::create_symlink("middle", "TOLLOG.TIM");
         },
         true},
        {"the name itself a link on the way",
         [](const fs::path&) {
             // The records stay in "calls", and TOLLOG.TIM reaches them through TOLLOG03.LOG.
             // Replacing that middle link would leave the records whole but make TOLLOG.TIM read
             // the new log.
             fs::create_symlink("calls", "TOLLOG03.LOG");
             fs::create_symlink("TOLLOG03.LOG", "TOLLOG.TIM");
         },
         true},
        {"a link to a file the name is a hard link of",
         [](const fs::path&) {
             // Both names share one file, yet TOLLOG.TIM leads to "calls" and never passes through
             // TOLLOG03.LOG. Refusing whenever the two files are the same would be too strict
             // here; what counts is the directory entry.
             fs::create_hard_link("calls", "TOLLOG03.LOG");
             fs::create_symlink("calls", "TOLLOG.TIM");
         },
         false},
    };
    const std::string call_log = "3/01/87 a\r\nD A 00:00:01:00\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        dir.write_file("calls", call_log);
        c.make(dir.path());
        const std::string listing = dir.listing();

        FileTable files;
        files.open_for_reading("TOLLOG.TIM", kReadChannel);
        if (c.refused) {
            // The whole failure is kept, since the file and the reason are checked as well as the
            // code.
            std::optional<Failure> failure;
            try {
                files.open_for_writing("TOLLOG03.LOG", kWriteChannel);
            } catch (const Failure& f) {
                failure = f;
            }
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->code(), FailureCode::PathFileAccessError);
            EXPECT_EQ(failure->file(), "TOLLOG03.LOG");
            EXPECT_EQ(failure->reason(), "is TOLLOG.TIM itself");
            EXPECT_FALSE(files.is_open(kWriteChannel));
            files.close_all();
            // The refusal comes at the open, so closing the rest afterwards must not put anything
            // in place either.
            EXPECT_EQ(dir.listing(), listing);
        } else {
            files.open_for_writing("TOLLOG03.LOG", kWriteChannel);
            files.writer(kWriteChannel).write_line("new");
            files.close_all();
            EXPECT_EQ(dir.read_file("TOLLOG03.LOG"), "new\r\n");
        }
        // Read through the links, in both branches: whether the open was refused or the log
        // replaced, TOLLOG.TIM gives the same bytes.
        EXPECT_EQ(dir.read_file("TOLLOG.TIM"), call_log);
    }
}

// A month text typed with "/" or a NUL must not name a file anywhere but
// here: the open fails before anything is created.
TEST(FileTable, ANameReachingOutOfTheDirectoryIsRefused) {
    ScratchDirectory dir;
    // Without the refusal, "TOLLOG/x.LOG" and "TOLLOG/../sub/.LOG" would
    // be created in these.
    std::filesystem::create_directory(dir.path() / "TOLLOG");
    // TOLLOG has to exist as well for the path TOLLOG/../sub/.LOG to resolve, so with both
    // directories present only the refusal stops the file from being made.
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write_file("sub/TOLLOG.LOG", "kept\r\n");
    const std::string before = dir.listing();
    // The s suffix keeps the NUL: "a\0b"s has three characters, where a plain literal turned into
    // a string would end after the "a".
    const std::vector<std::string> months = {"/x", "../x", "/../sub/", "a\0b"s, "\0"s};
    FileTable files;
    for (const std::string& month : months) {
        const std::string name = monthly_log_name(month);
        EXPECT_EQ(failure_of([&] { files.open_for_writing(name, kWriteChannel); }), FailureCode::BadFileName)
            << ::testing::PrintToString(month);
        // Reading gives the same code and not FileNotFound, so the name is judged before any file
        // is looked up.
        EXPECT_EQ(failure_of([&] { files.open_for_reading(name, kReadChannel); }), FailureCode::BadFileName)
            << ::testing::PrintToString(month);
        EXPECT_FALSE(files.is_open(kWriteChannel));
    }
    // The directory and the file both exist here, so a separator in the name is enough for a
    // refusal.
    EXPECT_EQ(failure_of([&] { files.open_for_writing("sub/TOLLOG.LOG", kWriteChannel); }),
              FailureCode::BadFileName);
    EXPECT_EQ(dir.listing(), before);
    EXPECT_EQ(dir.read_file("sub/TOLLOG.LOG"), "kept\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "TOLLOG"));
    EXPECT_FALSE(dir.exists("sub/.LOG"));
}

// The disk fills up (here: the size limit) while the new file is written:
// the failure comes at the write that meets it, or at the close for what
// was buffered, and the earlier file stays whole.
TEST(FileTable, AFullDiskFailsNoLaterThanTheCloseAndKeepsTheEarlierFile) {
    // A line takes 19 + 2 = 21 bytes. With one line, the 5,002 bytes of the long one bring the
    // total to 5,023, just over the limit of 4,096; with 100,000 lines, 2,100,000 bytes pass the
    // limit long before the end.
    for (std::size_t lines : {std::size_t{1}, std::size_t{100'000}}) {
        SCOPED_TRACE(lines);
        ScratchDirectory dir;
        dir.write_file("TOLLOG05.LOG", "earlier\r\n");
        FileTable files;
        // Set after the earlier file is written and released at the end of each pass, before the
        // scratch directory goes.
        testing::FileSizeLimit limit(4096);
        files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
        // The writes and the close share one call, because the failure may come from any of them.
        // If a write raises, the close inside is not reached.
        const auto code = failure_of([&] {
            for (std::size_t i = 0; i < lines; ++i)
                files.writer(kWriteChannel).write_line("D 12345 00:01:02:03");
            files.writer(kWriteChannel).write_line(std::string(5000, 'x'));
            files.close(kWriteChannel);
        });
        EXPECT_EQ(code, FailureCode::DiskFull);
        // After a failed write this closes the channel; after a failed close it finds nothing
        // open. It must not raise in either case, as the failure has already been reported.
        files.close(kWriteChannel);
        EXPECT_FALSE(files.is_open(kWriteChannel)) << "closed even though the write failed";
        EXPECT_EQ(failure_of([&] { files.close_all(); }), std::nullopt) << "the failure is raised once";
        EXPECT_EQ(dir.read_file("TOLLOG05.LOG"), "earlier\r\n");
        EXPECT_EQ(dir.listing(), "TOLLOG05.LOG\n") << "the temporary file is removed";
    }
}

// A failure on one channel must not keep the other open: both are closed by the time the failure
// reaches the caller.
TEST(FileTable, CloseAllClosesEveryChannelAndRaisesTheWriteFailure) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG.TIM", "a\r\n");
    FileTable files;
    // Three bytes, "a" and CR LF, cannot fit in one. The write below is not expected to raise, so
    // the failure has to surface in close_all.
    testing::FileSizeLimit limit(1);
    files.open_for_reading("TOLLOG.TIM", kReadChannel);
    files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
    files.writer(kWriteChannel).write_line("a");
    EXPECT_EQ(failure_of([&] { files.close_all(); }), FailureCode::DiskFull);
    EXPECT_FALSE(files.is_open(kReadChannel));
    EXPECT_FALSE(files.is_open(kWriteChannel));
    EXPECT_EQ(dir.listing(), "TOLLOG.TIM\n");
}

// A name that cannot take the new file (a directory) fails at the close,
// and the temporary file goes.
TEST(FileTable, AFailedRenameKeepsWhatStandsThere) {
    ScratchDirectory dir;
    std::filesystem::create_directory(dir.path() / "TOLLOG05.LOG");
    FileTable files;
    // The open succeeds although a directory holds the name; the conflict is met only when the
    // close renames the new file onto it.
    files.open_for_writing("TOLLOG05.LOG", kWriteChannel);
    files.writer(kWriteChannel).write_line("a");
    EXPECT_EQ(failure_of([&] { files.close(kWriteChannel); }), FailureCode::PathFileAccessError);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "TOLLOG05.LOG"));
    EXPECT_EQ(dir.listing(), "TOLLOG05.LOG\n");
}

// A file abandoned by the failure trap, or by the end of the table, is not
// put in place: what the failed work wrote is not a whole file.
TEST(FileTable, AnAbandonedFileLeavesTheEarlierOne) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG.TIM", "5/01/87\r\nx\r\n");
    dir.write_file("TOLLOG5.LOG", "earlier\r\n");
    {
        FileTable files;
        files.open_for_reading("TOLLOG.TIM", kReadChannel);
        files.open_for_writing("TOLLOG5.LOG", kWriteChannel);
        files.writer(kWriteChannel).write_line(testing::read_line(files.reader(kReadChannel)));
        // Closes both channels without putting the written file in place, unlike close_all, which
        // would have replaced the earlier log.
        files.close_all_quietly();
        EXPECT_FALSE(files.is_open(kReadChannel));
        EXPECT_FALSE(files.is_open(kWriteChannel));
        EXPECT_EQ(dir.read_file("TOLLOG5.LOG"), "earlier\r\n");
    }
    {
        // The second way to abandon a file: nothing closes the channel, and the table's destructor
        // has to discard it.
        FileTable files;
        files.open_for_writing("TOLLOG6.LOG", kWriteChannel);
        files.writer(kWriteChannel).write_line("6/01/87");
    }
    // Neither TOLLOG6.LOG nor a temporary file may appear.
    EXPECT_EQ(dir.listing(), "TOLLOG.TIM\nTOLLOG5.LOG\n");
}

// A terminating signal that has come before the close ends the program
// there: the earlier file stays, and the temporary file goes with the table.
TEST(FileTable, ATerminatingSignalBeforeTheCloseKeepsTheEarlierFile) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG5.LOG", "earlier\r\n");
    {
        FileTable files;
        files.open_for_writing("TOLLOG5.LOG", kWriteChannel);
        files.writer(kWriteChannel).write_line("5/01/87");
        // The watch must exist before the signal is raised, since the default action of SIGTERM
        // would end the test process itself.
        const terminal::SignalWatch watch;
        ::raise(SIGTERM);
        // Stays empty if the close returns normally, so the comparison below fails in that case
        // too.
        std::optional<int> status;
        try {
            files.close(kWriteChannel);
        } catch (const terminal::ProgramExit& exit) {
            status = exit.status();
        }
        // The usual shell convention for death by a signal: SIGTERM is 15, so the status is 143.
        EXPECT_EQ(status, 128 + SIGTERM);
    }
    // Checked after the block, once the table is gone, because its destruction is what removes the
    // temporary file.
    EXPECT_EQ(dir.read_file("TOLLOG5.LOG"), "earlier\r\n");
    EXPECT_EQ(dir.listing(), "TOLLOG5.LOG\n");
}

// A name of PC characters: in UTF-8 where the locale's character set is
// UTF-8, the bytes as they are elsewhere; reading finds what writing made.
TEST(FileTable, NamesAreInTheLocalesCharacterSet) {
    const std::string typed = monthly_log_name("\x82");  // é on the PC
    // The one byte 0x82 becomes the two bytes C3 A9 of é in UTF-8, or stays a single byte on disk.
    for (const auto& [encoding, on_disk] : {std::pair{NameEncoding::Utf8, "TOLLOG\xc3\xa9.LOG"s},
                                            std::pair{NameEncoding::Bytes, "TOLLOG\x82.LOG"s}}) {
        SCOPED_TRACE(on_disk);
        ScratchDirectory dir;
        FileTable files(encoding);
        files.open_for_writing(typed, kWriteChannel);
        files.writer(kWriteChannel).write_line("D CAPAL 00:00:01:02");
        files.close(kWriteChannel);
        EXPECT_EQ(dir.listing(), on_disk + "\n");
        // The same typed name is used again, so reading must convert it just as writing did or the
        // file would not be found.
        files.open_for_reading(typed, kReadChannel);
        EXPECT_EQ(testing::read_line(files.reader(kReadChannel)), "D CAPAL 00:00:01:02");
    }
}

// Closing is harmless on a channel never opened and may be repeated, whereas asking such a channel
// for its reader or writer and using it raises BadFileName.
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
