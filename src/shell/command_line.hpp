#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tollog::shell {

// What the arguments ask for instead of the full-screen program: texts for
// standard output and standard error, and the exit status.
struct CommandLineAnswer {
    int status = 0;
    std::string output;
    std::string error;
};

inline constexpr int kUsageStatus = 2;

// The arguments after the program's name. None: nothing to answer, the
// program runs. -h or --help: the usage text; -V or --version: "tollog"
// and the version; both with status 0, the first of them deciding. Any
// other argument: one line on standard error that names it, status 2.
std::optional<CommandLineAnswer> answer_arguments(std::span<const char* const> arguments,
                                                  std::string_view version);

// The commands for scripts: each prints one operation's result on standard
// output, without the terminal.
enum class Script { Report, Extract, Listing };

struct ScriptRequest {
    Script script = Script::Report;
    std::string month;  // the month text as given: 1 to 12, or 01 to 12
    bool json = false;
};

// When the first argument names a command (report, extract, listing): its
// request, or the usage error (status 2) that a wrong one gives: a month
// missing or given twice, an unknown option, or a month that is none of
// 1 to 12 and 01 to 12. Nothing for any other first argument.
//
// A command takes one month and --json, in any order; "--" ends the
// options.
std::optional<std::variant<ScriptRequest, CommandLineAnswer>> script_request(
    std::span<const char* const> arguments);

// Writes the answer's texts to standard output and standard error. Its
// status, or 1 when standard output could not take the text (a full disk,
// a closed pipe): a help text cut short is no success.
int give_answer(const CommandLineAnswer& answer);

}  // namespace tollog::shell
