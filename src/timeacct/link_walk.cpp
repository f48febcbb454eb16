/*
 * Follows a path link by link and tells whether one of its steps is a given entry of the current
 * directory. Each pass splits the step into directory and last name, tests both, then replaces the
 * step with the link's target.
 */
#include "timeacct/link_walk.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tollog::timeacct {
namespace {

// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

}  // namespace

bool passes_through_entry(std::string_view path, std::string_view name) {
    struct stat here {};
    if (::stat(".", &here) != 0) return false;
    std::string step(path);
    // Pass 0 tests the path itself, pass 40 what the fortieth link names; a loop of links
    // therefore ends in false.
    for (int links = 0; links <= kMaxLinks; ++links) {
        const std::size_t slash = step.rfind('/');
        const std::string directory = slash == std::string::npos ? "."
                                      : slash == 0               ? "/"
                                                                 : step.substr(0, slash);
        const std::string_view last =
            slash == std::string::npos ? std::string_view(step) : std::string_view(step).substr(slash + 1);
        struct stat holder {};
        if (last == name && ::stat(directory.c_str(), &holder) == 0 && holder.st_dev == here.st_dev &&
            holder.st_ino == here.st_ino)
            return true;

        struct stat entry {};
        if (::lstat(step.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return false;
        // One byte more than the reported size: a target that fills the buffer may have been cut
        // off and is refused below.
        std::string target(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(step.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return false;
        target.resize(static_cast<std::size_t>(length));
        // A relative target counts from the link's own directory: "a/b" pointing to "../c" becomes
        // "a/../c".
        step = target.front() == '/' || slash == std::string::npos ? target : directory + "/" + target;
    }
    return false;
}

}  // namespace tollog::timeacct
