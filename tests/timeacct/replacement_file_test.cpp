#include "timeacct/replacement_file.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/failure_of.hpp"
#include "support/line_text.hpp"
#include "support/scratch_directory.hpp"
#include "terminal/process/signal_watch.hpp"
#include "timeacct/file_table.hpp"

namespace tollog::timeacct {
namespace {

using namespace std::string_literals;
using testing::failure_of;
using testing::ScratchDirectory;
using Way = ReplacementFile::Way;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr char kAccessAcl[] = "system.posix_acl_access";

const char* way_name(Way way) {
    return way == Way::Unnamed ? "unnamed" : way == Way::Named ? "named" : "in place";
}

void write_all(int fd, std::string_view bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

struct stat status_of(const char* name) {
    struct stat status {};
    EXPECT_EQ(::lstat(name, &status), 0) << name;
    return status;
}

std::string acl_of(const char* name) {
    std::string acl(256, '\0');
    const ssize_t got = ::getxattr(name, kAccessAcl, acl.data(), acl.size());
    if (got < 0) return errno == ENODATA ? "none" : "error";
    acl.resize(static_cast<std::size_t>(got));
    return acl;
}

// An access ACL as the kernel keeps it: user::rw- user:nobody:r--
// group::--- mask::r-- other::--- (mode 0640).
std::string sample_acl() {
    auto entry = [](unsigned tag, unsigned perm, std::uint32_t id) {
        std::string e(8, '\0');
        e[0] = static_cast<char>(tag);
        e[2] = static_cast<char>(perm);
        for (std::size_t i = 0; i < 4; ++i) e[4 + i] = static_cast<char>((id >> (8 * i)) & 0xff);
        return e;
    };
    constexpr std::uint32_t kNone = 0xffffffff;
    return "\x02\0\0\0"s + entry(0x01, 6, kNone) + entry(0x02, 4, kNobody) + entry(0x04, 0, kNone) +
           entry(0x10, 4, kNone) + entry(0x20, 0, kNone);
}

// Runs `work` in a child process as the user nobody, without groups (the
// test runs as root); what the work returns (empty when all is well) comes
// back.
std::string as_nobody(const std::function<std::string()>& work) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string said;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) {
            said = "cannot become nobody";
        } else {
            try {
                said = work();
            } catch (const std::exception& failure) {
                said = failure.what();
            }
        }
        [[maybe_unused]] const ssize_t n = ::write(pipe_fds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

std::string read_file(const char* name) {
    const FileDescriptor fd(::open(name, O_RDONLY));
    std::string bytes;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

// The earlier file stays exactly as it was while the new one is written;
// the unnamed way shows no other name meanwhile, the named way its
// temporary file; afterwards the name holds the new file and nothing else
// is left.
TEST(ReplacementFile, PutsTheCompleteFileAtTheNameAndLeavesNoOtherName) {
    for (const Way way : {Way::Unnamed, Way::Named}) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(way_name(way)) +
                         (earlier ? ", over an earlier file" : ", at a free name"));
            ScratchDirectory dir;
            if (earlier) dir.write_file("TOLLOG03.LOG", "earlier\r\n");
            {
                ReplacementFile file("TOLLOG03.LOG", {}, way);
                EXPECT_EQ(file.way(), way);
                write_all(file.fd(), "new\r\n");
                const std::string listing = dir.listing();
                if (way == Way::Unnamed) {
                    EXPECT_EQ(listing, earlier ? "TOLLOG03.LOG\n" : "");
                } else {
                    EXPECT_EQ(listing.substr(0, 8), ".tollog-") << listing;
                }
                if (earlier) {
                    EXPECT_EQ(dir.read_file("TOLLOG03.LOG"), "earlier\r\n");
                }
                file.put_in_place();
            }
            EXPECT_EQ(dir.listing(), "TOLLOG03.LOG\n");
            EXPECT_EQ(dir.read_file("TOLLOG03.LOG"), "new\r\n");
            EXPECT_EQ(status_of("TOLLOG03.LOG").st_nlink, 1u);
        }
    }
}

// The new file has the earlier file's mode, owner, group and access ACL.
TEST(ReplacementFile, TheNewFileTakesTheEarlierFilesProtection) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file to another owner";
    for (const Way way : {Way::Unnamed, Way::Named}) {
        SCOPED_TRACE(way_name(way));
        ScratchDirectory dir;
        dir.write_file("TOLLOG03.LOG", "earlier\r\n");
        ASSERT_EQ(::chown("TOLLOG03.LOG", kNobody, kNoGroup), 0);
        ASSERT_EQ(::chmod("TOLLOG03.LOG", 02640), 0);
        const std::string acl = sample_acl();
        const bool with_acl = ::setxattr("TOLLOG03.LOG", kAccessAcl, acl.data(), acl.size(), 0) == 0;
        if (!with_acl) {
            EXPECT_EQ(errno, ENOTSUP) << "the file system keeps no ACL: mode and owner only";
        }
        const struct stat before = status_of("TOLLOG03.LOG");
        {
            ReplacementFile file("TOLLOG03.LOG", {}, way);
            file.put_in_place();
        }
        const struct stat after = status_of("TOLLOG03.LOG");
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_uid, kNobody);
        EXPECT_EQ(after.st_gid, kNoGroup);
        if (with_acl) {
            EXPECT_EQ(acl_of("TOLLOG03.LOG"), acl);
        }
    }
}

// A user who may write the earlier file but cannot give the new one its
// group (not a member): the new file's group may do no more than others
// could with the earlier one.
TEST(ReplacementFile, AGroupThatCannotBeKeptGetsNoMoreThanOthersHad) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the files of another user";
    ScratchDirectory dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    dir.write_file("TOLLOG03.LOG", "earlier\r\n");
    ASSERT_EQ(::chown("TOLLOG03.LOG", kNobody, 0), 0);
    ASSERT_EQ(::chmod("TOLLOG03.LOG", 0664), 0);
    EXPECT_EQ(as_nobody([] {
                  ReplacementFile file("TOLLOG03.LOG");
                  file.put_in_place();
                  return ""s;
              }),
              "");
    const struct stat after = status_of("TOLLOG03.LOG");
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNoGroup);
    EXPECT_EQ(after.st_mode & 07777, 0644u);
}

// An earlier regular file that this user may not write is not replaced,
// although the directory would let it be: the open fails, nothing changes.
TEST(ReplacementFile, AnEarlierFileThisUserMayNotWriteStays) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG03.LOG", "earlier\r\n");
    ASSERT_EQ(::chmod("TOLLOG03.LOG", 0444), 0);
    auto replace = [] {
        const auto code = failure_of([] { ReplacementFile file("TOLLOG03.LOG"); });
        return code == FailureCode::PathFileAccessError ? ""s : "the read-only file was not refused";
    };
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        ASSERT_EQ(::chown("TOLLOG03.LOG", kNobody, kNoGroup), 0);
        EXPECT_EQ(as_nobody(replace), "");
    } else {
        EXPECT_EQ(replace(), "");
    }
    EXPECT_EQ(dir.listing(), "TOLLOG03.LOG\n");
    EXPECT_EQ(dir.read_file("TOLLOG03.LOG"), "earlier\r\n");
}

// In a directory that takes no new file, an earlier file this user may
// write is rewritten in place: untouched until the first write, then
// holding what was written, complete or not. A file of several links, a
// link, or the file being read is refused.
TEST(ReplacementFile, InADirectoryThatTakesNoNewFileTheEarlierFileIsRewrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a directory the test user may not write";
    struct Case {
        const char* what;
        std::function<void()> prepare;                // as root, the directory still writable
        std::function<std::string(FileTable&)> work;  // as nobody
        const char* log_after;
    };
    auto open = [](FileTable& files) { files.open_for_writing("TOLLOG03.LOG", kWriteChannel); };
    auto refused = [](FileTable& files) {
        const auto code = failure_of([&] { files.open_for_writing("TOLLOG03.LOG", kWriteChannel); });
        return code == FailureCode::PathFileAccessError ? ""s : "not refused"s;
    };
    const std::vector<Case> cases = {
        {"written and closed", [] {},
         [&](FileTable& files) {
             open(files);
             const bool emptied = read_file("TOLLOG03.LOG") != "earlier\r\n";
             files.writer(kWriteChannel).write_line("3/01/87");
             files.close_all();
             return emptied ? "emptied before a write"s : ""s;
         },
         "3/01/87\r\n"},
        {"nothing written", [] {},
         [&](FileTable& files) {
             open(files);
             files.close_all();
             return ""s;
         },
         ""},
        {"abandoned after a line", [] {},
         [&](FileTable& files) {
             open(files);
             files.writer(kWriteChannel).write_line("3/01/87");
             files.close_all_quietly();
             return ""s;
         },
         "3/01/87\r\n"},
        {"abandoned before a line", [] {},
         [&](FileTable& files) {
             open(files);
             files.close_all_quietly();
             return ""s;
         },
         "earlier\r\n"},
        {"a file of two links", [] { std::filesystem::create_hard_link("TOLLOG03.LOG", "other"); }, refused,
         "earlier\r\n"},
        {"a symbolic link",
         [] {
             std::filesystem::rename("TOLLOG03.LOG", "other");
             std::filesystem::create_symlink("other", "TOLLOG03.LOG");
         },
         refused, "earlier\r\n"},
        {"the file being read", [] {},
         [&](FileTable& files) {
             files.open_for_reading("TOLLOG03.LOG", kReadChannel);
             return refused(files);
         },
         "earlier\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        dir.write_file("TOLLOG03.LOG", "earlier\r\n");
        ASSERT_EQ(::chown("TOLLOG03.LOG", kNobody, kNoGroup), 0);
        c.prepare();
        const ino_t inode = status_of("TOLLOG03.LOG").st_ino;
        const std::string listing = dir.listing();
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        EXPECT_EQ(as_nobody([&] {
                      FileTable files;
                      return c.work(files);
                  }),
                  "");
        EXPECT_EQ(read_file("TOLLOG03.LOG"), c.log_after);
        EXPECT_EQ(status_of("TOLLOG03.LOG").st_ino, inode);
        EXPECT_EQ(dir.listing(), listing);
    }
}

// A sticky directory (mode 1777) lets a user remove or rename over only
// that user's own files: the rename over another user's log that this user
// may write is refused, and the log is rewritten in place from the
// complete new file, which leaves no name of its own. A log of two links is
// not rewritten: the failure, and the log as it was.
TEST(ReplacementFile, ARenameTheStickyDirectoryRefusesRewritesTheEarlierFileInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
    struct Case {
        const char* what;
        void (*prepare)();  // as root
        const char* log_after;
    };
    const std::vector<Case> cases = {
        {"mode 0666", [] { ASSERT_EQ(::chmod("TOLLOG03.LOG", 0666), 0); }, "new\r\n"},
        {"mode 0600, an ACL entry that lets the user write",
         [] {
             ASSERT_EQ(::chmod("TOLLOG03.LOG", 0600), 0);
             std::string acl = sample_acl();
             acl[4 + 8 + 2] = 6;   // user:nobody:rw-
             acl[4 + 24 + 2] = 6;  // mask::rw-
             if (::setxattr("TOLLOG03.LOG", kAccessAcl, acl.data(), acl.size(), 0) != 0)
                 GTEST_SKIP() << "the file system keeps no ACL";
         },
         "new\r\n"},
        {"two links",
         [] {
             ASSERT_EQ(::chmod("TOLLOG03.LOG", 0666), 0);
             std::filesystem::create_hard_link("TOLLOG03.LOG", "other");
         },
         "earlier\r\n"},
    };
    for (const Way way : {Way::Unnamed, Way::Named}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way_name(way)) + ", " + c.what);
            ScratchDirectory dir;
            ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
            dir.write_file("TOLLOG03.LOG", "earlier\r\n");
            c.prepare();
            const struct stat before = status_of("TOLLOG03.LOG");
            const std::string listing = dir.listing();
            const bool refused = std::string(c.log_after) == "earlier\r\n";
            EXPECT_EQ(as_nobody([way, refused] {
                          ReplacementFile file("TOLLOG03.LOG", {}, way);
                          write_all(file.fd(), "new\r\n");
                          const auto code = failure_of([&] { file.put_in_place(); });
                          if (refused) return code == FailureCode::PathFileAccessError ? ""s : "not refused"s;
                          return code ? "failed"s : ""s;
                      }),
                      "");
            EXPECT_EQ(read_file("TOLLOG03.LOG"), c.log_after);
            const struct stat after = status_of("TOLLOG03.LOG");
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, 0u);
            EXPECT_EQ(dir.listing(), listing);
        }
    }
}

// The directory's append-only attribute, for the life of the object.
class AppendOnlyDirectory {
public:
    explicit AppendOnlyDirectory(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY)) {
        int flags = 0;
        if (::ioctl(fd_.get(), FS_IOC_GETFLAGS, &flags) != 0) return;
        flags |= FS_APPEND_FL;
        set_ = ::ioctl(fd_.get(), FS_IOC_SETFLAGS, &flags) == 0;
    }
    ~AppendOnlyDirectory() {
        int flags = 0;
        if (!set_ || ::ioctl(fd_.get(), FS_IOC_GETFLAGS, &flags) != 0) return;
        flags &= ~FS_APPEND_FL;
        ::ioctl(fd_.get(), FS_IOC_SETFLAGS, &flags);
    }
    AppendOnlyDirectory(const AppendOnlyDirectory&) = delete;
    AppendOnlyDirectory& operator=(const AppendOnlyDirectory&) = delete;
    bool set() const noexcept { return set_; }

private:
    FileDescriptor fd_;
    bool set_ = false;
};

// An append-only directory takes new names and lets none go: no temporary
// name is made there. An earlier log is rewritten in place, a free name
// gets the unnamed file; where neither can be (a link at the name, a file
// system without unnamed files), nothing is made.
TEST(ReplacementFile, InAnAppendOnlyDirectoryNoNameIsMadeThatCouldNotBeRemoved) {
    struct Case {
        const char* what;
        bool earlier;  // a log stands at the name
        bool link;     // a symbolic link stands there instead
        Way preferred;
        const char* log_after;  // nullptr: refused
    };
    const std::vector<Case> cases = {
        {"an earlier log", true, false, Way::Unnamed, "new\r\n"},
        {"an earlier log, without unnamed files", true, false, Way::Named, "new\r\n"},
        {"a free name", false, false, Way::Unnamed, "new\r\n"},
        {"a free name, without unnamed files", false, false, Way::Named, nullptr},
        {"a link at the name", false, true, Way::Unnamed, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        if (c.earlier) dir.write_file("TOLLOG03.LOG", "earlier\r\n");
        if (c.link) std::filesystem::create_symlink("elsewhere", "TOLLOG03.LOG");
        const ino_t inode = c.earlier ? status_of("TOLLOG03.LOG").st_ino : 0;
        std::string listing;
        {
            const AppendOnlyDirectory append_only(dir.path());
            if (!append_only.set())
                GTEST_SKIP() << "no append-only attribute here (needs root and ext4, xfs...)";
            listing = dir.listing();
            const auto code = failure_of([&] {
                ReplacementFile file("TOLLOG03.LOG", {}, c.preferred);
                EXPECT_EQ(file.way(), c.earlier ? Way::InPlace : Way::Unnamed);
                file.begin_writing();
                write_all(file.fd(), "new\r\n");
                file.put_in_place();
            });
            EXPECT_EQ(code.has_value(), c.log_after == nullptr);
        }
        if (c.log_after) {
            EXPECT_EQ(dir.listing(), "TOLLOG03.LOG\n");
            EXPECT_EQ(read_file("TOLLOG03.LOG"), c.log_after);
            if (c.earlier) {
                EXPECT_EQ(status_of("TOLLOG03.LOG").st_ino, inode) << "rewritten in place";
            }
        } else {
            EXPECT_EQ(dir.listing(), listing);
        }
    }
}

// A crash, or a second terminating signal before the program has unwound
// from the first, ends the process in the signal handler: the named way's
// temporary file is removed there; the unnamed way leaves nothing, SIGKILL
// included. The earlier file stays.
TEST(ReplacementFile, AnAbruptEndLeavesNoTemporaryFile) {
    struct Case {
        Way way;
        int signal;
        int times;
    };
    for (const Case c :
         {Case{Way::Named, SIGSEGV, 1}, Case{Way::Named, SIGABRT, 1}, Case{Way::Named, SIGTERM, 2},
          Case{Way::Unnamed, SIGKILL, 1}, Case{Way::Unnamed, SIGTERM, 2}}) {
        SCOPED_TRACE(std::string(way_name(c.way)) + ", " + ::strsignal(c.signal) + " x" +
                     std::to_string(c.times));
        ScratchDirectory dir;
        dir.write_file("TOLLOG03.LOG", "earlier\r\n");
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            const terminal::SignalWatch watch;
            ReplacementFile file("TOLLOG03.LOG", {}, c.way);
            [[maybe_unused]] const ssize_t n = ::write(file.fd(), "partial", 7);
            for (int i = 0; i < c.times; ++i) ::kill(::getpid(), c.signal);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(dir.listing(), "TOLLOG03.LOG\n");
        EXPECT_EQ(dir.read_file("TOLLOG03.LOG"), "earlier\r\n");
    }
}

}  // namespace
}  // namespace tollog::timeacct
