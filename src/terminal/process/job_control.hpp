#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace tollog::terminal {

// Whether a stop of the program's process group can be continued: some
// member of the group has its parent in another group of the same session
// (as a shell with job control is to its jobs). A group without one is
// orphaned: nobody could continue it, and the kernel drops the stops that
// come to it (the program started as the first of its session, as a
// terminal emulator starts the program it is given, or left behind by a
// shell that has gone).
bool job_control_present();

// The numbers of one line of /proc/<pid>/stat that the answer uses.
struct ProcessIds {
    pid_t parent;
    pid_t group;
    pid_t session;
};
std::optional<ProcessIds> process_ids_from_stat(std::string_view line) noexcept;
// The same from a stat file opened beforehand; nothing where it cannot be
// read, as when its process has ended since.
std::optional<ProcessIds> process_ids_from_stat_file(int fd) noexcept;

}  // namespace tollog::terminal
