#include "shell/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tollog::shell {
namespace {

std::optional<CommandLineAnswer> answer(const std::vector<const char*>& arguments) {
    return answer_arguments(arguments, "9.8.7");
}

TEST(CommandLine, NoArgumentLetsTheProgramRun) { EXPECT_FALSE(answer({}).has_value()); }

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    struct Case {
        std::vector<const char*> arguments;
        bool help;
    };
    const std::vector<Case> cases = {
        {{"-h"}, true},         {{"--help"}, true},   {{"-V"}, false},
        {{"--version"}, false}, {{"-h", "-V"}, true}, {{"--version", "--help"}, false},
    };
    for (const Case& c : cases) {
        const auto got = answer(c.arguments);
        ASSERT_TRUE(got.has_value()) << c.arguments.front();
        EXPECT_EQ(got->status, 0) << c.arguments.front();
        EXPECT_EQ(got->error, "") << c.arguments.front();
        if (c.help) {
            EXPECT_TRUE(got->output.starts_with("Usage: tollog [-C DIR] [-h | --help | -V | --version]\n"));
            // What the program does, its files, its keys, where the manual is.
            for (const char* part : {"Wirestride", "TOLLOG.TIM", "TOLLOG<month>.LOG", "current directory",
                                     "Enter", "F1 to F4", "Ctrl+C", "man tollog"}) {
                EXPECT_NE(got->output.find(part), std::string::npos) << part;
            }
        } else {
            EXPECT_EQ(got->output, "tollog 9.8.7\n");
        }
    }
}

// Anything else is named in one line on standard error, and the first
// unknown argument decides even after a known one.
TEST(CommandLine, AnyOtherArgumentIsAUsageError) {
    struct Case {
        std::vector<const char*> arguments;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{"foo"}, "foo"},
        {{"--HELP"}, "--HELP"},
        {{"-help"}, "-help"},
        {{"--"}, "--"},
        {{"-"}, "-"},
        {{""}, ""},
        {{"-hV"}, "-hV"},
        {{"--version", "foo"}, "foo"},
        {{"bar", "--help"}, "bar"},
        {{"TOLLOG.TIM"}, "TOLLOG.TIM"},
        {{"März"}, "März"},
    };
    for (const Case& c : cases) {
        const auto got = answer(c.arguments);
        ASSERT_TRUE(got.has_value()) << c.shown;
        EXPECT_EQ(got->status, kUsageStatus) << c.shown;
        EXPECT_EQ(got->output, "") << c.shown;
        EXPECT_EQ(got->error, "tollog: unknown argument '" + c.shown + "'; try 'tollog --help'\n");
    }
}

// What an argument holds must not reach the terminal as a control
// sequence of its own: the error line shows such bytes as \xHH.
TEST(CommandLine, ControlCharactersOfAnArgumentAreShownEscaped) {
    struct Case {
        const char* argument;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"\x1b[2J", "\\x1b[2J"},  // an escape sequence
        {"a\nb", "a\\x0ab"},      // a second line
        {"a\rb\tc\x7f", "a\\x0db\\x09c\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},  // C1 control in UTF-8
        {"\x9b"
         "31m",
         "\\x9b31m"},       // a lone 8-bit control byte
        {"\xc3", "\\xc3"},  // a character cut short
        {"\xff\xfe", "\\xff\\xfe"},
        {"a\\x41", "a\\\\x41"},                            // a backslash of its own stays apart
        {"\xc2\xa0\xe2\x82\xac", "\xc2\xa0\xe2\x82\xac"},  // no-break space, euro sign
    };
    for (const Case& c : cases) {
        const auto got = answer({c.argument});
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->error, "tollog: unknown argument '" + c.shown + "'; try 'tollog --help'\n");
    }
}

}  // namespace
}  // namespace tollog::shell
