#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "shell/command_line.hpp"

namespace tollog::shell {

// The directories that -C DIR, -CDIR, --directory=DIR and --directory DIR
// name at the start of the arguments, in their order (each relative to the
// one before, as in make and git), and how many arguments they took.
struct DirectoryOptions {
    std::vector<std::string> directories;
    std::size_t taken = 0;
};

// The options above, or the usage error (status 2) of one whose DIR is
// missing. Only the first arguments count: after the first other one, -C
// is that command's business.
std::variant<DirectoryOptions, CommandLineAnswer> directory_options(std::span<const char* const> arguments);

// Makes each directory the current one in turn; nothing, or the failure
// (status 1, one line that names the directory and the reason) of the
// first that cannot be entered.
std::optional<CommandLineAnswer> enter_directories(const std::vector<std::string>& directories);

// Both, first of all that the program does, so that the current directory
// never changes after anything has been set up (a temporary monthly log's
// removal at a signal relies on it); `arguments` loses the options taken.
std::optional<CommandLineAnswer> take_directory_options(std::span<const char* const>& arguments);

}  // namespace tollog::shell
