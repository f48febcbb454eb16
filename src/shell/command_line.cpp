/*
 * Turns the program's arguments into a request for a script command or into a finished answer: an
 * exit status and two texts. The parsers print nothing; they return values, and give_answer alone
 * writes to the streams. With no arguments both parsers return nothing, which leaves the
 * full-screen program to run. script_request claims a call by its first argument, and
 * answer_arguments refuses every word but the help and version options, so script_request has to
 * be asked first.
 */
#include "shell/command_line.hpp"

#include <cstdio>

#include "shell/shown_text.hpp"

namespace tollog::shell {
namespace {

// -C is described here although request_of does not know it: the directory options must be taken
// off the arguments before these parsers see them.
constexpr std::string_view kUsage =
    "Usage: tollog [-C DIR] [-h | --help | -V | --version]\n"
    "       tollog [-C DIR] report|extract|listing [--json] MONTH\n"
    "\n"
    "Keeps account of the time spent on the Wirestride network. Started without\n"
    "an argument in a terminal of at least 80x25, it reads the call log TOLLOG.TIM\n"
    "in the current directory (and never changes it) and offers, from one menu:\n"
    "\n"
    "  F1  the total connect time of a month, with its first and last call dates\n"
    "  F2  a new monthly log TOLLOG<month>.LOG in the current directory\n"
    "  F3  hours and minutes per city node, read from that monthly log\n"
    "  F4  quit\n"
    "\n"
    "Keys: Up and Down move the bar, Enter takes the marked item, F1 to F4 take\n"
    "an item at once. The month (01 to 12) is typed after \"?\" and ended with\n"
    "Enter; Ctrl+C in that entry stops the program. After an item, any key\n"
    "brings the menu back.\n"
    "\n"
    "Commands, for scripts: the same answers on standard output, without the\n"
    "terminal, one fact a line, fields separated by a tab (<TAB> here); MONTH is\n"
    "1 to 12 or 01 to 12, DATE a date as the screen shows it (3-02):\n"
    "\n"
    "  report MONTH   first<TAB>DATE\n"
    "                 last<TAB>DATE\n"
    "                 total<TAB>HOURS<TAB>MIN<TAB>SEC\n"
    "  extract MONTH  file<TAB>TOLLOG<MONTH>.LOG      (made as by F2)\n"
    "                 records<TAB>COUNT\n"
    "  listing MONTH  CITY<TAB>CODE<TAB>HOURS<TAB>MIN  (34 lines, one a node, from\n"
    "                                                TOLLOG<MONTH>.LOG)\n"
    "\n"
    "  --json         one JSON object instead, with \"format\" and \"month\"\n"
    "\n"
    "A failure prints nothing on standard output and one line on standard error\n"
    "(status 1); a wrong command line, status 2.\n"
    "\n"
    "Options:\n"
    "  -C DIR, --directory=DIR  work in DIR, as if started there\n"
    "  -h, --help               show this text and exit\n"
    "  -V, --version            show the version and exit\n"
    "\n"
    "The manual: man tollog\n";

enum class Request { Help, Version, Unknown };

// Only whole words match, so a joined form such as -hV is Unknown.
Request request_of(std::string_view argument) {
    if (argument == "-h" || argument == "--help") return Request::Help;
    if (argument == "-V" || argument == "--version") return Request::Version;
    return Request::Unknown;
}

// The months a command takes: 1 to 12, with or without a leading zero.
// The screen's month entry takes any text; a script that passes anything
// else has a fault of its own, better told than answered with empty figures.
bool is_month(std::string_view text) {
    // 03 becomes 3, while 00 becomes 0 and fails the range below. A longer text such as 003 keeps
    // its zeros and matches nothing, and an empty one ends as false too.
    if (text.size() == 2 && text.front() == '0') text.remove_prefix(1);
    if (text.size() == 1) return text.front() >= '1' && text.front() <= '9';
    return text == "10" || text == "11" || text == "12";
}

// The text goes into the message unchanged, so callers pass words taken from the arguments through
// shown() first.
CommandLineAnswer usage_error(std::string_view text) {
    return CommandLineAnswer{kUsageStatus, "", "tollog: " + std::string(text) + "; try 'tollog --help'\n"};
}

bool write_all(std::FILE* stream, std::string_view text) {
    // An empty text succeeds without touching the stream, so an answer that holds only an error
    // does not fail because standard output is closed.
    if (text.empty()) return true;
    // fwrite may do no more than fill the buffer; the flush is what brings out a full disk or a
    // closed pipe while the status can still change.
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

}  // namespace

std::optional<CommandLineAnswer> answer_arguments(std::span<const char* const> arguments,
                                                  std::string_view version) {
    if (arguments.empty()) return std::nullopt;
    // Every argument is checked before one is answered: "--help foo" gives the error for foo, not
    // the usage text.
    for (const char* argument : arguments) {
        if (request_of(argument) == Request::Unknown) {
            return CommandLineAnswer{
                kUsageStatus, "",
                "tollog: unknown argument '" + shown(argument) + "'; try 'tollog --help'\n"};
        }
    }
    // Past the loop the first argument can only be help or version, so one test settles it.
    if (request_of(arguments.front()) == Request::Help) return CommandLineAnswer{0, std::string(kUsage), ""};
    return CommandLineAnswer{0, "tollog " + std::string(version) + "\n", ""};
}

std::optional<std::variant<ScriptRequest, CommandLineAnswer>> script_request(
    std::span<const char* const> arguments) {
    // front() below needs at least one argument.
    if (arguments.empty()) return std::nullopt;
    ScriptRequest request;
    const std::string_view command = arguments.front();
    if (command == "report")
        request.script = Script::Report;
    else if (command == "extract")
        request.script = Script::Extract;
    else if (command == "listing")
        request.script = Script::Listing;
    else
        return std::nullopt;

    std::optional<std::string_view> month;
    bool options = true;
    // After "--" every word counts as a month, so "report -- --json" is refused for its month. A
    // lone "-" is too short to be an option and goes the same way.
    for (const char* argument : arguments.subspan(1)) {
        const std::string_view text = argument;
        if (options && text == "--") {
            options = false;
        } else if (options && text == "--json") {
            request.json = true;
        } else if (options && text.size() > 1 && text.front() == '-') {
            return usage_error(std::string(command) + ": unknown option '" + shown(text) + "'");
        } else if (month) {
            // A second month is refused even when it equals the first.
            return usage_error(std::string(command) + ": one month only, not '" + shown(*month) + "' and '" +
                               shown(text) + "'");
        } else {
            month = text;
        }
    }
    if (!month) return usage_error(std::string(command) + ": the month is missing");
    // Checked after the loop, so "report 13 --x" complains of --x and not of 13.
    if (!is_month(*month))
        return usage_error(std::string(command) + ": the month '" + shown(*month) +
                           "' is none of 1 to 12 and 01 to 12");
    // is_month stripped the zero from its own view only, so 03 is still 03 here.
    request.month = std::string(*month);
    return request;
}

int give_answer(const CommandLineAnswer& answer) {
    const bool written = write_all(stdout, answer.output);
    // The result is ignored because no other stream is left to report it on.
    write_all(stderr, answer.error);
    if (!written) {
        std::fputs("tollog: standard output could not take the text\n", stderr);
        // A lost output turns success into 1, but a status that already tells of a failure is
        // kept.
        return answer.status == 0 ? 1 : answer.status;
    }
    return answer.status;
}

}  // namespace tollog::shell
