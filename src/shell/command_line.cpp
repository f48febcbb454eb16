#include "shell/command_line.hpp"

#include <cstdio>

#include "terminal/utf8.hpp"

namespace tollog::shell {
namespace {

constexpr std::string_view kUsage =
    "Usage: tollog [-h | --help | -V | --version]\n"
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
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "The manual: man tollog\n";

enum class Request { Help, Version, Unknown };

Request request_of(std::string_view argument) {
    if (argument == "-h" || argument == "--help") return Request::Help;
    if (argument == "-V" || argument == "--version") return Request::Version;
    return Request::Unknown;
}

void append_escaped(std::string& out, unsigned char byte) {
    constexpr std::string_view kHex = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The length of the UTF-8 character that starts at `at` when it is whole
// and no control character (C1 controls are U+0080..U+009F), else 0.
std::size_t printable_utf8_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto length = static_cast<std::size_t>(terminal::utf8_length(lead));
    if (length < 2 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!terminal::utf8_continuation(static_cast<unsigned char>(text[at + i]))) return 0;
    }
    if (lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) return 0;
    return length;
}

// The argument as it can go to a terminal: control characters and bytes
// that are not UTF-8 are shown as \xHH, so that an argument cannot send
// the terminal a sequence of its own.
std::string shown(std::string_view argument) {
    std::string out;
    for (std::size_t i = 0; i < argument.size();) {
        const auto byte = static_cast<unsigned char>(argument[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += argument[i++];
        } else if (byte == '\\') {
            out += "\\\\";
            ++i;
        } else if (const std::size_t length = byte >= 0x80 ? printable_utf8_length(argument, i) : 0) {
            out += argument.substr(i, length);
            i += length;
        } else {
            append_escaped(out, byte);
            ++i;
        }
    }
    return out;
}

bool write_all(std::FILE* stream, std::string_view text) {
    if (text.empty()) return true;
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

}  // namespace

std::optional<CommandLineAnswer> answer_arguments(std::span<const char* const> arguments,
                                                  std::string_view version) {
    if (arguments.empty()) return std::nullopt;
    for (const char* argument : arguments) {
        if (request_of(argument) == Request::Unknown) {
            return CommandLineAnswer{
                kUsageStatus, "",
                "tollog: unknown argument '" + shown(argument) + "'; try 'tollog --help'\n"};
        }
    }
    if (request_of(arguments.front()) == Request::Help) return CommandLineAnswer{0, std::string(kUsage), ""};
    return CommandLineAnswer{0, "tollog " + std::string(version) + "\n", ""};
}

int give_answer(const CommandLineAnswer& answer) {
    const bool written = write_all(stdout, answer.output);
    write_all(stderr, answer.error);
    if (!written) {
        std::fputs("tollog: standard output could not take the text\n", stderr);
        return answer.status == 0 ? 1 : answer.status;
    }
    return answer.status;
}

}  // namespace tollog::shell
