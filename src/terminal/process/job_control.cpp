#include "terminal/process/job_control.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <string>

namespace tollog::terminal {
namespace {

// The parent is a link when it is in another group of the same session.
bool parent_links(pid_t parent, pid_t group, pid_t session) {
    if (parent <= 0) return false;
    const pid_t parent_group = ::getpgid(parent);
    return parent_group >= 0 && parent_group != group && ::getsid(parent) == session;
}

std::optional<ProcessIds> process_ids(const std::string& pid) {
    const int fd = ::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const auto ids = process_ids_from_stat_file(fd);
    ::close(fd);
    return ids;
}

bool numeric(const char* name) {
    if (*name == '\0') return false;
    for (; *name != '\0'; ++name)
        if (*name < '0' || *name > '9') return false;
    return true;
}

}  // namespace

std::optional<ProcessIds> process_ids_from_stat(std::string_view line) noexcept {
    // "pid (command) state parent group session ...": the command may hold
    // blanks and parentheses of its own, so the numbers are counted from
    // the last ')'.
    const std::size_t end_of_command = line.rfind(')');
    if (end_of_command == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(end_of_command + 1);
    auto next_field = [&rest]() {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::string_view{};
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view field = rest.substr(0, end);
        rest.remove_prefix(end);
        return field;
    };
    next_field();  // the state
    pid_t numbers[3];
    for (pid_t& number : numbers) {
        const std::string_view field = next_field();
        const auto [at, error] = std::from_chars(field.data(), field.data() + field.size(), number);
        if (field.empty() || error != std::errc{} || at != field.data() + field.size()) return std::nullopt;
    }
    return ProcessIds{numbers[0], numbers[1], numbers[2]};
}

std::optional<ProcessIds> process_ids_from_stat_file(int fd) noexcept {
    // Any process may end while the others are looked at: its file then
    // fails to read (ESRCH), which says no more than a missing one.
    char buffer[4096];
    std::size_t length = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer + length, sizeof buffer - length);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        length += static_cast<std::size_t>(n);
        if (length == sizeof buffer) return std::nullopt;
    }
    return process_ids_from_stat(std::string_view(buffer, length));
}

bool job_control_present() {
    const pid_t group = ::getpgrp();
    const pid_t session = ::getsid(0);
    // The usual case: the program is a job of the shell that started it.
    if (parent_links(::getppid(), group, session)) return true;
    // Else any other member of the group may be the link (a script that
    // started the program, in the group of its own job).
    const std::unique_ptr<DIR, int (*)(DIR*)> processes(::opendir("/proc"), ::closedir);
    if (!processes) return false;
    while (const dirent* entry = ::readdir(processes.get())) {
        if (!numeric(entry->d_name)) continue;
        const auto ids = process_ids(entry->d_name);
        if (ids && ids->group == group && ids->session == session &&
            parent_links(ids->parent, group, session))
            return true;
    }
    return false;
}

}  // namespace tollog::terminal
