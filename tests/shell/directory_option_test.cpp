/*
 * Feeds argument lists to directory_options and directory lists to enter_directories, and compares
 * what comes back field by field. The first splits leading directory options from the command and
 * gives either DirectoryOptions or a CommandLineAnswer; the second changes the working directory
 * and gives back an answer on failure. The working directory belongs to the whole process, so the
 * last test works in a scratch directory and goes back to it before each failing case.
 */
#include "shell/directory_option.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_directory.hpp"

namespace tollog::shell {
namespace {

// The four forms, repeated, before a command or alone; what follows the
// first other argument is left to it.
TEST(DirectoryOption, TakesTheLeadingDirectoriesInTheirOrder) {
    struct Case {
        std::vector<const char*> arguments;
        std::vector<std::string> directories;
        // Arguments used up, not directories found: '--directory a -C b -Cc' gives three
        // directories but takes 2 + 2 + 1 = 5 arguments, so the command starts at index 5.
        std::size_t taken;
    };
    const std::vector<Case> cases = {
        {{}, {}, 0},
        {{"report", "03"}, {}, 0},
        {{"-C", "/var/log/calls"}, {"/var/log/calls"}, 2},
        {{"-C", "a", "report", "03"}, {"a"}, 2},
        {{"-Ca", "--version"}, {"a"}, 1},
        {{"--directory=a b", "listing", "3"}, {"a b"}, 1},
        {{"--directory", "a", "-C", "b", "-Cc", "extract", "3"}, {"a", "b", "c"}, 5},
        {{"-C", "--help"}, {"--help"}, 2},  // DIR is whatever follows, as in make
        {{"--directory="}, {""}, 1},
        {{"report", "-C", "a"}, {}, 0},
        {{"--directoryx", "a"}, {}, 0},
        {{"--", "-C", "a"}, {}, 0},
    };
    for (const Case& c : cases) {
        // The first row has no arguments, and front() on an empty vector is undefined.
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.front());
        const auto got = directory_options(c.arguments);
        const auto* options = std::get_if<DirectoryOptions>(&got);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->directories, c.directories);
        EXPECT_EQ(options->taken, c.taken);
    }
}

TEST(DirectoryOption, AMissingDirectoryIsAUsageError) {
    for (const char* option : {"-C", "--directory"}) {
        // The option stands alone, then after a complete '-C a': a good option before it does not
        // soften the error, and the message spells the option as it was given.
        for (const std::vector<const char*>& arguments :
             std::vector<std::vector<const char*>>{{option}, {"-C", "a", option}}) {
            const auto got = directory_options(arguments);
            const auto* answer = std::get_if<CommandLineAnswer>(&got);
            ASSERT_NE(answer, nullptr) << option;
            EXPECT_EQ(answer->status, kUsageStatus);
            EXPECT_EQ(answer->error,
                      "tollog: " + std::string(option) + " needs a directory; try 'tollog --help'\n");
        }
    }
}

// Each directory entered from the one before; the first that cannot be
// entered is named with the reason, and the program goes no further.
TEST(DirectoryOption, EntersEachDirectoryOrNamesTheOneThatFails) {
    testing::ScratchDirectory scratch;
    std::filesystem::create_directories(scratch.path() / "calls" / "1987");
    scratch.write_file("TOLLOG.TIM", "");

    EXPECT_FALSE(enter_directories({"calls", "1987"}).has_value());
    EXPECT_EQ(std::filesystem::current_path(), scratch.path() / "calls" / "1987");

    std::filesystem::current_path(scratch.path());
    struct Case {
        std::vector<std::string> directories;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"nowhere"}, "tollog: nowhere: No such file or directory\n"},
        {{"calls", "nowhere"}, "tollog: nowhere: No such file or directory\n"},
        {{"TOLLOG.TIM"}, "tollog: TOLLOG.TIM: Not a directory\n"},
        {{""}, "tollog: : No such file or directory\n"},
        {{"a\x1b[2Jb"}, "tollog: a\\x1b[2Jb: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        // A failing case can stop part of the way in: 'calls' is entered before 'nowhere' fails.
        // Without going back, TOLLOG.TIM would be looked for inside calls and give the wrong
        // reason.
        std::filesystem::current_path(scratch.path());
        const auto failed = enter_directories(c.directories);
        ASSERT_TRUE(failed.has_value()) << c.error;
        EXPECT_EQ(failed->status, 1);
        EXPECT_EQ(failed->output, "");
        EXPECT_EQ(failed->error, c.error);
    }
}

}  // namespace
}  // namespace tollog::shell
