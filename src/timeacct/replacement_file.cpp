#include "timeacct/replacement_file.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "base/failure.hpp"
#include "terminal/process/signal_watch.hpp"
#include "terminal/process/termination_check.hpp"
#include "timeacct/line_writer.hpp"
#include "timeacct/link_walk.hpp"
#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {
namespace {

constexpr int kTries = 100;
constexpr char kAccessAcl[] = "system.posix_acl_access";

FileIdentity identity_of(const struct stat& status) noexcept { return {status.st_dev, status.st_ino}; }

// The name under which the process reaches an open file, unnamed or not.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The access ACL of an open file, in the form the kernel keeps it; none
// where the file has none or the file system keeps none.
std::optional<std::string> access_acl(int fd, std::string_view name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, kAccessAcl, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA || errno == ENOTSUP) return std::nullopt;
            throw_system_failure(errno, "cannot read the access list of", name);
        }
        std::string acl(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, kAccessAcl, acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<std::size_t>(got));
            return acl;
        }
        if (errno != ERANGE) throw_system_failure(errno, "cannot read the access list of", name);
    }
}

// In an access ACL (a 4-byte header, then entries of a 16-bit tag, 16-bit
// permissions and a 32-bit id, little-endian), the owning group's entry
// limited to `allowed`.
void limit_owning_group(std::string& acl, unsigned allowed) {
    constexpr unsigned char kGroupObject = 0x04;
    for (std::size_t entry = 4; entry + 8 <= acl.size(); entry += 8) {
        if (static_cast<unsigned char>(acl[entry]) == kGroupObject && acl[entry + 1] == 0)
            acl[entry + 2] = static_cast<char>(static_cast<unsigned char>(acl[entry + 2]) & allowed);
    }
}

// Written in place, a file of other names would change under those too:
// only a regular file with one link is.
bool has_one_name(const struct stat& status) noexcept {
    return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

// Whether the current directory has the append-only attribute (chattr +a).
// A file system without the call has no such attribute.
bool directory_is_append_only() {
    const FileDescriptor directory(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    int flags = 0;
    return directory.valid() && ::ioctl(directory.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & FS_APPEND_FL) != 0;
}

}  // namespace

ReplacementFile::ReplacementFile(std::string name, std::span<const FileBeingRead> being_read, Way preferred)
    : name_(std::move(name)) {
    refuse_a_name_being_read(being_read);
    const bool entry = look_at_earlier(being_read);
    // An append-only directory takes new names but lets none be removed or
    // renamed over: a temporary name would stay for good, and the entry at
    // the name could not be replaced. Nothing is made there but a new name.
    const bool append_only = directory_is_append_only();
    if (entry && append_only) {
        rewrite_in_place(EPERM);
        return;
    }
    // For this user alone until it has the earlier file's protection; with
    // none to take, the mode of an ordinary new file.
    const mode_t mode = earlier_.valid() ? 0600 : 0666;
    if (preferred == Way::Unnamed && make_unnamed(mode)) {
        way_ = Way::Unnamed;
    } else if (!append_only && make_named(mode)) {
        way_ = Way::Named;
    } else {
        rewrite_in_place(append_only ? EPERM : errno);
        return;
    }
    take_earlier_protection();
}

void ReplacementFile::refuse_a_name_being_read(std::span<const FileBeingRead> being_read) const {
    for (const FileBeingRead& file : being_read) {
        if (!passes_through_entry(file.name, name_)) continue;
        const std::string reason = "is " + file.name + " itself";
        throw Failure(FailureCode::PathFileAccessError, "cannot replace " + name_ + ": " + reason, name_,
                      reason);
    }
}

bool ReplacementFile::look_at_earlier(std::span<const FileBeingRead> being_read) {
    struct stat named {};
    if (::lstat(name_.c_str(), &named) != 0) {
        if (errno == ENOENT) return false;
        throw_system_failure(errno, "cannot open", name_);
    }
    // A link, a FIFO or a device at the name is replaced and lends nothing.
    if (!S_ISREG(named.st_mode)) return true;
    // Opening a file for writing is what tells whether this user may write
    // it (its mode, its ACL, a read-only mount); nothing is written yet. A
    // file being read is only read, even to look at it.
    earlier_untouchable_ = std::ranges::any_of(
        being_read, [&](const FileBeingRead& file) { return file.identity == identity_of(named); });
    const int access = earlier_untouchable_ ? O_RDONLY : O_WRONLY;
    earlier_ = FileDescriptor(::open(name_.c_str(), access | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!earlier_.valid()) throw_system_failure(errno, "cannot open", name_);
    struct stat opened {};
    if (::fstat(earlier_.get(), &opened) != 0) throw_system_failure(errno, "cannot open", name_);
    if (identity_of(opened) != identity_of(named))
        throw Failure(FailureCode::PathFileAccessError, "cannot open " + name_ + ": replaced while opened",
                      name_, "replaced by another file while it was opened");
    earlier_acl_ = access_acl(earlier_.get(), name_);
    return true;
}

bool ReplacementFile::make_unnamed(mode_t mode) {
    // Any failure here (a file system or kernel without O_TMPFILE, a
    // directory this user may not write) is met again, or not, on the
    // named way, which then tells.
    FileDescriptor fd(::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC | O_NOCTTY, mode));
    if (!fd.valid()) return false;
    // An unnamed file that the process could not name later is no use:
    // the named way needs no /proc.
    if (::faccessat(AT_FDCWD, descriptor_path(fd.get()).c_str(), F_OK, 0) != 0) return false;
    fd_ = std::move(fd);
    return true;
}

template <typename Make>
int ReplacementFile::take_temporary_name(Make&& make) {
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device seed;
    std::mt19937_64 bits((std::uint64_t{seed()} << 32) ^ seed() ^ static_cast<std::uint64_t>(::getpid()));
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // ".tollog-" and ten random letters.
        temporary_.path = ".tollog-";
        for (int letter = 0; letter < 10; ++letter)
            temporary_.path += kLetters[bits() % (sizeof kLetters - 1)];
        // Held for removal before it exists: no moment in which a crash
        // would leave it.
        removal_.emplace(temporary_.path);
        if (make(temporary_.path.c_str())) return 0;
        const int error = errno;
        removal_.reset();
        temporary_.path.clear();
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

bool ReplacementFile::make_named(mode_t mode) {
    const int error = take_temporary_name([&](const char* temporary) {
        fd_ = FileDescriptor(::open(temporary, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        return fd_.valid();
    });
    errno = error;
    return error == 0;
}

void ReplacementFile::rewrite_in_place(int create_error) {
    // A file being read would be read as it is written.
    if (!earlier_.valid() || earlier_untouchable_ ||
        !(create_error == EACCES || create_error == EPERM || create_error == EROFS))
        throw_system_failure(create_error, "cannot create", name_);
    struct stat status {};
    if (::fstat(earlier_.get(), &status) != 0) throw_system_failure(errno, "cannot open", name_);
    if (!has_one_name(status)) throw_system_failure(create_error, "cannot create", name_);
    way_ = Way::InPlace;
    fd_ = std::move(earlier_);
}

void ReplacementFile::take_earlier_protection() {
    if (!earlier_.valid()) return;
    struct stat earlier {};
    if (::fstat(earlier_.get(), &earlier) != 0) throw_system_failure(errno, "cannot open", name_);
    const int fd = fd_.get();
    const bool group_kept = ::fchown(fd, earlier.st_uid, earlier.st_gid) == 0 ||
                            ::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid) == 0;
    mode_t mode = earlier.st_mode & 07777;
    std::optional<std::string> acl = earlier_acl_;
    if (!group_kept) {
        // The new file's group is another one, whose members could read
        // the earlier file only as others: no more now.
        const auto others = static_cast<unsigned>(mode & 07);
        if (acl)
            limit_owning_group(*acl, others);
        else
            mode &= ~mode_t{070} | static_cast<mode_t>(others << 3);
    }
    // The ACL before the mode: setting one sets the other's group class,
    // and the earlier mode agrees with the earlier ACL.
    if (acl) {
        if (::fsetxattr(fd, kAccessAcl, acl->data(), acl->size(), 0) != 0)
            throw_system_failure(errno, "cannot set the access list of", name_);
    } else if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
        // One the directory's default ACL gave the new file.
        throw_system_failure(errno, "cannot set the access list of", name_);
    }
    if (::fchmod(fd, mode) != 0) {
        // A file system of one mode for all files refuses; what counts is
        // the mode the file has.
        const int error = errno;
        struct stat made {};
        if (::fstat(fd, &made) != 0 || (made.st_mode & 07777) != mode)
            throw_system_failure(error, "cannot set the mode of", name_);
    }
}

ReplacementFile::TemporaryName::~TemporaryName() {
    if (!path.empty()) ::unlink(path.c_str());
}

void ReplacementFile::begin_writing() {
    if (way_ != Way::InPlace || begun_) return;
    if (::ftruncate(fd_.get(), 0) != 0) throw_system_failure(errno, "cannot write", name_);
    begun_ = true;
}

// Some file systems (NFS, FUSE) report a failed write-back only at a
// close, and do so at the close of any descriptor of the file: a
// duplicate's close tells, and the descriptor stays for the link and for
// a rewrite in place.
void ReplacementFile::check_written() const {
    if (kSyncBeforeRename && ::fsync(fd_.get()) != 0) throw_system_failure(errno, "cannot write", name_);
    const int duplicate = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) throw_system_failure(errno, "cannot close", name_);
    if (::close(duplicate) != 0 && errno != EINTR) throw_system_failure(errno, "cannot close", name_);
}

void ReplacementFile::put_in_place() {
    if (way_ == Way::InPlace) {
        begin_writing();  // a month without records empties the file too
        if (const int error = fd_.close()) throw_system_failure(error, "cannot close", name_);
        return;
    }
    check_written();
    terminal::end_if_terminated();
    const std::string source = descriptor_path(fd_.get());
    if (way_ == Way::Unnamed) {
        // Nothing at the name: the complete file takes it in one step.
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            finish_placing();
            return;
        }
        if (errno != EEXIST) throw_system_failure(errno, "cannot replace", name_);
        // Something stands there, which linkat does not replace: a name of
        // the file's own first, renamed over it at once. The writing out
        // that a file system may start inside a rename over an existing
        // file (ext4 does) starts here, before the name appears: a hint,
        // whose failure changes nothing.
        (void)::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    // A terminating signal waits while the temporary name (an unnamed
    // file's made here) is renamed over the earlier file, so that only
    // SIGKILL could leave the name; the earlier file, still open here,
    // loses its blocks at its close, not inside the rename.
    int refused = 0;
    {
        const terminal::TerminationHeld held;
        if (way_ == Way::Unnamed) {
            const int error = take_temporary_name([&](const char* temporary) {
                return ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temporary, AT_SYMLINK_FOLLOW) == 0;
            });
            if (error != 0) throw_system_failure(error, "cannot replace", name_);
        }
        // The temporary name is gone either way.
        if (::rename(temporary_.path.c_str(), name_.c_str()) != 0) {
            refused = errno;
            ::unlink(temporary_.path.c_str());
        }
        temporary_.path.clear();
        removal_.reset();
    }
    if (refused != 0)
        rewrite_earlier_or_fail(refused);
    else
        finish_placing();
}

void ReplacementFile::finish_placing() {
    fd_.close();
    // The earlier file's blocks are freed here, once the name is the new
    // file's.
    earlier_.close();
}

// A rename refused where the directory would not let this user remove the
// earlier file (a sticky directory, holding another user's log that this
// user may write): the earlier file is rewritten in place from the
// complete new file, under the rules of a directory that takes no new
// file. Its temporary name is gone by now.
void ReplacementFile::rewrite_earlier_or_fail(int rename_error) {
    struct stat earlier {};
    struct stat named {};
    if (!(rename_error == EPERM || rename_error == EACCES) || !earlier_.valid() || earlier_untouchable_ ||
        ::fstat(earlier_.get(), &earlier) != 0 || !has_one_name(earlier) ||
        ::lstat(name_.c_str(), &named) != 0 || identity_of(named) != identity_of(earlier))
        throw_system_failure(rename_error, "cannot replace", name_);
    if (::ftruncate(earlier_.get(), 0) != 0) throw_system_failure(errno, "cannot write", name_);
    // The bytes as they are, through the writer every monthly log is
    // written with.
    LineWriter copy(earlier_.get(), name_);
    char buffer[kWriteBufferSize];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd_.get(), buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw_system_failure(errno, "cannot write", name_);
        if (got == 0) break;
        copy.put_text({buffer, static_cast<std::size_t>(got)});
        at += got;
    }
    copy.flush();
    fd_.close();
    if (const int error = earlier_.close()) throw_system_failure(error, "cannot close", name_);
}

}  // namespace tollog::timeacct
