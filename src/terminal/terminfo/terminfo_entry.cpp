#include "terminal/terminfo/terminfo_entry.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Only for the names of the standard capabilities in their order: the
// header defines a macro for every capability's long name, so it stays in
// this file alone and is included last.
#include <term.h>

namespace tollog::terminal {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Where the terminfo library looks, in its order.
std::vector<std::string> database_directories() {
    static const char* const kSystem[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    std::vector<std::string> directories;
    if (const std::string own = variable("TERMINFO"); !own.empty()) directories.push_back(own);
    if (const std::string home = variable("HOME"); !home.empty()) directories.push_back(home + "/.terminfo");
    const std::string listed = variable("TERMINFO_DIRS");
    for (std::size_t at = 0; !listed.empty() && at <= listed.size();) {
        const std::size_t end = std::min(listed.find(':', at), listed.size());
        const std::string directory = listed.substr(at, end - at);
        directories.push_back(directory.empty() ? "/usr/share/terminfo" : directory);
        at = end + 1;
    }
    for (const char* directory : kSystem) directories.emplace_back(directory);
    return directories;
}

// The whole file, up to one byte more than the largest entry read (so that
// a larger one shows as damaged); nothing when it cannot be opened.
std::optional<std::string> file_bytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    while (bytes.size() <= kMaxTerminfoFileBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The entry's file: in a directory named by the first character of the
// type, or by its number in hexadecimal (as some systems file them).
std::optional<std::string> find_entry(const std::string& term, std::string& path) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
    for (const std::string& directory : database_directories()) {
        for (const std::string& letter : {std::string(1, term[0]), std::string(hex)}) {
            path = directory + "/" + letter + "/" + term;
            if (auto bytes = file_bytes(path)) return bytes;
        }
    }
    return std::nullopt;
}

// The place of a standard capability in its list, or -1.
int place_of(const char* name, NCURSES_CONST char* const* names, int count) {
    for (int i = 0; i < count && names[i] != nullptr; ++i)
        if (std::strcmp(names[i], name) == 0) return i;
    return -1;
}

}  // namespace

TerminfoEntry::TerminfoEntry(const std::string& term) {
    // A name that would lead out of the database's directories names no
    // entry.
    if (term.empty() || term.find('/') != std::string::npos || term == "." || term == "..") return;
    std::string path;
    const std::optional<std::string> bytes = find_entry(term, path);
    if (!bytes) return;
    file_ = parse_terminfo(*bytes);
    if (!file_) {
        damaged_ = path;
        return;
    }
    // A generic entry says nothing of the terminal. A hardcopy one is
    // found, and has no cursor addressing.
    if (flag("gn")) file_.reset();
}

std::string TerminfoEntry::text(const char* name) const {
    if (!file_) return {};
    const int place = place_of(name, strnames, STRCOUNT);
    if (place >= 0) {
        const auto& texts = file_->texts;
        return static_cast<std::size_t>(place) < texts.size() && texts[static_cast<std::size_t>(place)]
                   ? *texts[static_cast<std::size_t>(place)]
                   : std::string();
    }
    const auto found = file_->extended_texts.find(name);
    return found != file_->extended_texts.end() ? found->second : std::string();
}

bool TerminfoEntry::flag(const char* name) const {
    if (!file_) return false;
    const int place = place_of(name, boolnames, BOOLCOUNT);
    if (place >= 0) {
        const auto& flags = file_->flags;
        return static_cast<std::size_t>(place) < flags.size() && flags[static_cast<std::size_t>(place)];
    }
    const auto found = file_->extended_flags.find(name);
    return found != file_->extended_flags.end() && found->second;
}

int TerminfoEntry::number(const char* name) const {
    if (!file_) return 0;
    const int place = place_of(name, numnames, NUMCOUNT);
    std::optional<int> value;
    if (place >= 0) {
        const auto& numbers = file_->numbers;
        if (static_cast<std::size_t>(place) < numbers.size())
            value = numbers[static_cast<std::size_t>(place)];
    } else if (const auto found = file_->extended_numbers.find(name);
               found != file_->extended_numbers.end()) {
        value = found->second;
    }
    return value && *value > 0 ? *value : 0;
}

}  // namespace tollog::terminal
