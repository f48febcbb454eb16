/*
 * Turns a terminfo entry into the few facts the program uses, asking TerminfoEntry for each
 * capability by its short name. Capabilities that the entry lacks come back as empty, false or 0
 * and so need no handling of their own.
 */
#include "terminal/terminfo/terminal_description.hpp"

#include "terminal/terminfo/key_capabilities.hpp"
#include "terminal/terminfo/terminfo_entry.hpp"

namespace tollog::terminal {

std::optional<TerminalDescription> read_terminal_description(const std::string& term,
                                                             std::string* damaged_file) {
    const TerminfoEntry entry(term);
    // Must come before the found() test, since a damaged entry also counts as not found. An
    // undamaged one clears the caller's string.
    if (damaged_file) *damaged_file = entry.damaged_file();
    if (!entry.found()) return std::nullopt;

    TerminalDescription description;
    description.cursor_addressing = !entry.text("cup").empty();
    description.colours = entry.number("colors");
    description.direct_colour = entry.flag("RGB") || entry.flag("Tc") || !entry.text("setrgbf").empty();
    description.bold = !entry.text("bold").empty();
    description.dim = !entry.text("dim").empty();
    description.reverse = !entry.text("rev").empty();
    description.keypad_transmit = entry.text("smkx");
    description.keypad_local = entry.text("rmkx");
    description.cursor_style_back = entry.text("Se");
    for (const KeyCapability& capability : key_capabilities()) {
        std::string bytes = entry.text(capability.name.c_str());
        // Leaves out missing keys, a lone Esc and single control bytes, such as a Delete key that
        // sends 0x7f.
        if (bytes.size() >= 2 && bytes[0] == '\x1b')
            description.keys.push_back({std::move(bytes), capability.key, capability.modifiers});
    }
    return description;
}

}  // namespace tollog::terminal
