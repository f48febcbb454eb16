/*
 * Turns the errno of a failed system call into a thrown Failure: the number picks a FailureCode,
 * and the message joins action, name and system reason, as in "open X: No such file or directory".
 */
#include "timeacct/system_failure.hpp"

#include <cerrno>
#include <cstring>
#include <string>

namespace tollog::timeacct {
namespace {

FailureCode failure_code_of(int error) noexcept {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return FailureCode::FileNotFound;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return FailureCode::BadFileName;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case ELOOP:
            return FailureCode::PathFileAccessError;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FailureCode::DiskFull;
        case ENOMEM:
            return FailureCode::OutOfMemory;
        // Any errno not listed, EIO included, ends here.
        default:
            return FailureCode::DeviceIoError;
    }
}

}  // namespace

void throw_system_failure(int error, std::string_view doing, std::string_view name) {
    // Copied at once, because a later strerror call may overwrite the text.
    const std::string reason = std::strerror(error);
    std::string what(doing);
    what.append(" ").append(name).append(": ").append(reason);
    throw Failure(failure_code_of(error), what, std::string(name), reason);
}

}  // namespace tollog::timeacct
