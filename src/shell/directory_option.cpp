/*
 * Takes the directory options off the front of the arguments and enters the directories they name.
 * All of them are parsed before the first chdir, so a usage error leaves the current directory as
 * it was.
 */
#include "shell/directory_option.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "shell/shown_text.hpp"

namespace tollog::shell {

std::variant<DirectoryOptions, CommandLineAnswer> directory_options(std::span<const char* const> arguments) {
    constexpr std::string_view kLong = "--directory";
    DirectoryOptions options;
    while (options.taken < arguments.size()) {
        const std::string_view argument = arguments[options.taken];
        const bool separate = argument == "-C" || argument == kLong;
        if (separate) {
            if (options.taken + 1 == arguments.size())
                return CommandLineAnswer{
                    kUsageStatus, "",
                    "tollog: " + std::string(argument) + " needs a directory; try 'tollog --help'\n"};
            // The next word is taken whatever it looks like: "-C -h" names a directory called -h.
            options.directories.emplace_back(arguments[options.taken + 1]);
            options.taken += 2;
        } else if (argument.starts_with("-C")) {
            // The exact -C was handled above, so at least one character remains; -C=x names "=x".
            options.directories.emplace_back(argument.substr(2));
            ++options.taken;
        } else if (argument.starts_with(kLong) && argument.size() > kLong.size() &&
                   argument[kLong.size()] == '=') {
            // A bare "--directory=" passes here with an empty name, which chdir then refuses.
            options.directories.emplace_back(argument.substr(kLong.size() + 1));
            ++options.taken;
        } else {
            break;
        }
    }
    return options;
}

std::optional<CommandLineAnswer> enter_directories(const std::vector<std::string>& directories) {
    for (const std::string& directory : directories) {
        // Directories entered before a failure stay entered: nothing goes back.
        if (::chdir(directory.c_str()) != 0) {
            // Saved at once, since building the message could change errno.
            const int error = errno;
            return CommandLineAnswer{1, "",
                                     "tollog: " + shown(directory) + ": " + std::strerror(error) + "\n"};
        }
    }
    return std::nullopt;
}

std::optional<CommandLineAnswer> take_directory_options(std::span<const char* const>& arguments) {
    auto options = directory_options(arguments);
    if (auto* wrong = std::get_if<CommandLineAnswer>(&options)) return std::move(*wrong);
    const DirectoryOptions& taken = std::get<DirectoryOptions>(options);
    // The caller's span is shortened even if entering a directory then fails.
    arguments = arguments.subspan(taken.taken);
    return enter_directories(taken.directories);
}

}  // namespace tollog::shell
