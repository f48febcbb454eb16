#include "timeacct/replacement_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "base/failure.hpp"
#include "terminal/process/termination_check.hpp"
#include "timeacct/link_walk.hpp"
#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {
namespace {

constexpr int kTries = 100;
constexpr char kAccessAcl[] = "system.posix_acl_access";

std::string random_suffix(std::mt19937_64& bits) {
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string suffix(10, '0');
    for (char& c : suffix) c = kLetters[bits() % (sizeof kLetters - 1)];
    return suffix;
}

// Names for temporary files: ".tollog-" and ten random letters.
class TemporaryNames {
public:
    TemporaryNames()
        : bits_((std::uint64_t{seed_()} << 32) ^ seed_() ^ static_cast<std::uint64_t>(::getpid())) {}
    std::string next() { return ".tollog-" + random_suffix(bits_); }

private:
    std::random_device seed_;
    std::mt19937_64 bits_;
};

FileIdentity identity_of(const struct stat& status) noexcept { return {status.st_dev, status.st_ino}; }

bool is_one_of(const FileIdentity& file, std::span<const FileBeingRead> files) noexcept {
    return std::any_of(files.begin(), files.end(),
                       [&file](const FileBeingRead& read) { return read.identity == file; });
}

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

}  // namespace

ReplacementFile::ReplacementFile(std::string name, std::span<const FileBeingRead> being_read, Way preferred)
    : name_(std::move(name)) {
    refuse_a_name_being_read(being_read);
    look_at_earlier(being_read);
    if (preferred == Way::Unnamed && make_unnamed()) {
        way_ = Way::Unnamed;
    } else if (make_named()) {
        way_ = Way::Named;
    } else {
        rewrite_in_place(errno, being_read);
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

void ReplacementFile::look_at_earlier(std::span<const FileBeingRead> being_read) {
    struct stat named {};
    if (::lstat(name_.c_str(), &named) != 0) {
        if (errno == ENOENT) return;
        throw_system_failure(errno, "cannot open", name_);
    }
    // A link, a FIFO or a device at the name is replaced and lends nothing.
    if (!S_ISREG(named.st_mode)) return;
    // Opening a file for writing is what tells whether this user may write
    // it (its mode, its ACL, a read-only mount); nothing is written yet. A
    // file being read is only read, even to look at it.
    earlier_untouchable_ = is_one_of(identity_of(named), being_read);
    const int access = earlier_untouchable_ ? O_RDONLY : O_WRONLY;
    earlier_ = FileDescriptor(::open(name_.c_str(), access | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!earlier_.valid()) throw_system_failure(errno, "cannot open", name_);
    struct stat opened {};
    if (::fstat(earlier_.get(), &opened) != 0) throw_system_failure(errno, "cannot open", name_);
    if (identity_of(opened) != identity_of(named))
        throw Failure(FailureCode::PathFileAccessError, "cannot open " + name_ + ": replaced while opened",
                      name_, "replaced by another file while it was opened");
    earlier_acl_ = access_acl(earlier_.get(), name_);
}

bool ReplacementFile::make_unnamed() {
    // Any failure here (a file system or kernel without O_TMPFILE, a
    // directory this user may not write) is met again, or not, on the
    // named way, which then tells.
    const mode_t mode = earlier_.valid() ? 0600 : 0666;
    FileDescriptor fd(::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY, mode));
    if (!fd.valid()) return false;
    // An unnamed file that the process could not name later is no use:
    // the named way needs no /proc.
    if (::faccessat(AT_FDCWD, descriptor_path(fd.get()).c_str(), F_OK, 0) != 0) return false;
    fd_ = std::move(fd);
    return true;
}

bool ReplacementFile::make_named() {
    const mode_t mode = earlier_.valid() ? 0600 : 0666;
    TemporaryNames names;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::string temporary = names.next();
        // Held for removal before it exists: no moment in which a crash
        // would leave it.
        removal_.emplace(temporary);
        FileDescriptor fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (fd.valid()) {
            temporary_ = std::move(temporary);
            fd_ = std::move(fd);
            return true;
        }
        const int error = errno;
        removal_.reset();
        if (error != EEXIST) {
            errno = error;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

void ReplacementFile::rewrite_in_place(int create_error, std::span<const FileBeingRead> being_read) {
    if (!earlier_.valid() || earlier_untouchable_ ||
        !(create_error == EACCES || create_error == EPERM || create_error == EROFS))
        throw_system_failure(create_error, "cannot create", name_);
    struct stat status {};
    if (::fstat(earlier_.get(), &status) != 0) throw_system_failure(errno, "cannot open", name_);
    // Written in place, a file of other names would change under those
    // too, and a file being read would be read as it is written.
    if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || is_one_of(identity_of(status), being_read))
        throw_system_failure(create_error, "cannot create", name_);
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
    earlier_.close();
}

ReplacementFile::~ReplacementFile() {
    fd_.close();
    if (way_ == Way::Named && !placed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacementFile::begin_writing() {
    if (way_ != Way::InPlace || begun_) return;
    if (::ftruncate(fd_.get(), 0) != 0) throw_system_failure(errno, "cannot write", name_);
    begun_ = true;
}

void ReplacementFile::put_in_place() {
    switch (way_) {
        case Way::InPlace:
            begin_writing();  // a month without records empties the file too
            if (const int error = fd_.close()) throw_system_failure(error, "cannot close", name_);
            placed_ = true;
            return;
        case Way::Unnamed:
            place_unnamed();
            return;
        case Way::Named:
            place_named();
            return;
    }
}

void ReplacementFile::place_unnamed() {
    if (kSyncBeforeRename && ::fsync(fd_.get()) != 0) throw_system_failure(errno, "cannot write", name_);
    terminal::end_if_terminated();
    const std::string source = descriptor_path(fd_.get());
    // Nothing at the name: the complete file takes it in one step.
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (const int error = fd_.close()) {
            ::unlink(name_.c_str());
            throw_system_failure(error, "cannot close", name_);
        }
        placed_ = true;
        return;
    }
    if (errno != EEXIST) throw_system_failure(errno, "cannot replace", name_);
    // Something stands there, which linkat does not replace: a name of the
    // file's own first, renamed over it at once.
    TemporaryNames names;
    for (int attempt = 0;; ++attempt) {
        if (attempt == kTries) throw_system_failure(EEXIST, "cannot replace", name_);
        temporary_ = names.next();
        removal_.emplace(temporary_);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
        const int error = errno;
        removal_.reset();
        if (error != EEXIST) throw_system_failure(error, "cannot replace", name_);
    }
    const int close_error = fd_.close();
    if (close_error != 0 || ::rename(temporary_.c_str(), name_.c_str()) != 0) {
        const int error = close_error != 0 ? close_error : errno;
        ::unlink(temporary_.c_str());
        removal_.reset();
        throw_system_failure(error, close_error != 0 ? "cannot close" : "cannot replace", name_);
    }
    removal_.reset();
    placed_ = true;
}

void ReplacementFile::place_named() {
    if (kSyncBeforeRename && ::fsync(fd_.get()) != 0) throw_system_failure(errno, "cannot write", name_);
    if (const int error = fd_.close()) throw_system_failure(error, "cannot close", name_);
    terminal::end_if_terminated();
    if (::rename(temporary_.c_str(), name_.c_str()) != 0)
        throw_system_failure(errno, "cannot replace", name_);
    placed_ = true;
    removal_.reset();
}

}  // namespace tollog::timeacct
