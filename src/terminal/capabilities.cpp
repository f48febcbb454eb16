/*
 * Judges the terminal by environment variables alone: one function reads them, the other derives
 * the capabilities from the texts it is given.
 */
#include "terminal/capabilities.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace tollog::terminal {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast matters: tolower is undefined for negative values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Unset and empty look the same to the caller.
std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view{};
}

}  // namespace

Capabilities capabilities_from(std::string_view term, std::string_view colorterm, std::string_view locale) {
    Capabilities capabilities;
    const std::string t = lower(term);
    const std::string c = lower(colorterm);
    // COLORTERM outranks a 256-colour TERM: "truecolor" with "xterm-256color" gives TrueColour.
    if (c == "truecolor" || c == "24bit" || contains(t, "direct"))
        capabilities.colours = ColourDepth::TrueColour;
    else if (contains(t, "256col"))
        capabilities.colours = ColourDepth::Palette256;
    const std::string l = lower(locale);
    capabilities.utf8 = contains(l, "utf-8") || contains(l, "utf8");
    // Searching back from position 0 tests the prefix only, so "screen.xterm" fails.
    capabilities.window_ops = t.rfind("xterm", 0) == 0;
    return capabilities;
}

Capabilities capabilities_from_environment() {
    // The first non-empty variable decides: LC_ALL=C hides a UTF-8 LANG.
    std::string_view locale = variable("LC_ALL");
    if (locale.empty()) locale = variable("LC_CTYPE");
    if (locale.empty()) locale = variable("LANG");
    return capabilities_from(variable("TERM"), variable("COLORTERM"), locale);
}

}  // namespace tollog::terminal
