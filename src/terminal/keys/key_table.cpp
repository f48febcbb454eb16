#include "terminal/keys/key_table.hpp"

#include <array>
#include <charconv>
#include <iterator>

namespace tollog::terminal {
namespace {

// clang-format off
constexpr KeySequence kSequences[] = {
    // Cursor keys: normal mode (CSI) and application mode (SS3).
    {"\x1b[A", PcKey::Up}, {"\x1bOA", PcKey::Up},
    {"\x1b[B", PcKey::Down}, {"\x1bOB", PcKey::Down},
    {"\x1b[C", PcKey::Right}, {"\x1bOC", PcKey::Right},
    {"\x1b[D", PcKey::Left}, {"\x1bOD", PcKey::Left},
    // rxvt: Shift+arrows as lower-case finals, Control+arrows in SS3.
    {"\x1b[a", PcKey::Up, kShift}, {"\x1b[b", PcKey::Down, kShift},
    {"\x1b[c", PcKey::Right, kShift}, {"\x1b[d", PcKey::Left, kShift},
    {"\x1bOa", PcKey::Up, kControl}, {"\x1bOb", PcKey::Down, kControl},
    {"\x1bOc", PcKey::Right, kControl}, {"\x1bOd", PcKey::Left, kControl},
    // Home and End: xterm and VTE (CSI H/F, SS3 H/F), the Linux console,
    // tmux and screen (CSI 1~ and 4~), rxvt (CSI 7~ and 8~).
    {"\x1b[H", PcKey::Home}, {"\x1bOH", PcKey::Home},
    {"\x1b[1~", PcKey::Home}, {"\x1b[7~", PcKey::Home},
    {"\x1b[F", PcKey::End}, {"\x1bOF", PcKey::End},
    {"\x1b[4~", PcKey::End}, {"\x1b[8~", PcKey::End},
    {"\x1b[2~", PcKey::Insert}, {"\x1b[3~", PcKey::Delete},
    {"\x1b[5~", PcKey::PageUp}, {"\x1b[6~", PcKey::PageDown},
    // F1..F4: xterm, VTE, tmux (SS3 P..S); rxvt and older xterm (CSI 11~..14~);
    // the Linux console (CSI [A..[E for F1..F5).
    {"\x1bOP", PcKey::F1}, {"\x1bOQ", PcKey::F2}, {"\x1bOR", PcKey::F3}, {"\x1bOS", PcKey::F4},
    {"\x1b[11~", PcKey::F1}, {"\x1b[12~", PcKey::F2}, {"\x1b[13~", PcKey::F3}, {"\x1b[14~", PcKey::F4},
    {"\x1b[[A", PcKey::F1}, {"\x1b[[B", PcKey::F2}, {"\x1b[[C", PcKey::F3},
    {"\x1b[[D", PcKey::F4}, {"\x1b[[E", PcKey::F5},
    // F5..F12: the same everywhere.
    {"\x1b[15~", PcKey::F5}, {"\x1b[17~", PcKey::F6}, {"\x1b[18~", PcKey::F7},
    {"\x1b[19~", PcKey::F8}, {"\x1b[20~", PcKey::F9}, {"\x1b[21~", PcKey::F10},
    {"\x1b[23~", PcKey::F11}, {"\x1b[24~", PcKey::F12},
    // Shift+Tab.
    {"\x1b[Z", PcKey::BackTab},
};
// clang-format on

// The numeric keypad in application mode (which keypad-transmit mode turns
// on in xterm, st and rxvt): SS3 and a letter for the character on the key.
struct KeypadSequence {
    std::string_view bytes;
    char character;
};
// clang-format off
constexpr KeypadSequence kKeypad[] = {
    {"\x1bOM", '\r'}, {"\x1bOj", '*'}, {"\x1bOk", '+'}, {"\x1bOl", ','}, {"\x1bOm", '-'},
    {"\x1bOn", '.'}, {"\x1bOo", '/'}, {"\x1bOX", '='},
    {"\x1bOp", '0'}, {"\x1bOq", '1'}, {"\x1bOr", '2'}, {"\x1bOs", '3'}, {"\x1bOt", '4'},
    {"\x1bOu", '5'}, {"\x1bOv", '6'}, {"\x1bOw", '7'}, {"\x1bOx", '8'}, {"\x1bOy", '9'},
};
// clang-format on

// Scan codes of the PC keyboard: plain, Shift, Control, Alt (0: no such key).
struct ScanCodes {
    int plain, shift, control, alt;
};

// In the order of PcKey.
constexpr ScanCodes kScanCodes[] = {
    {72, 72, 141, 152}, {80, 80, 145, 160}, {75, 75, 115, 155},   {77, 77, 116, 157},    // arrows
    {71, 71, 119, 151}, {79, 79, 117, 159}, {73, 73, 132, 153},   {81, 81, 118, 161},    // Home End PgUp PgDn
    {82, 82, 146, 162}, {83, 83, 147, 163},                                              // Ins Del
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},     // F1..F4
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},    // F5..F8
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},  // F9..F12
    {15, 15, 0, 0},                                                                      // Shift+Tab
};
static_assert(std::size(kScanCodes) == static_cast<std::size_t>(PcKey::BackTab) + 1);

ScanCodes scan_codes(PcKey key) { return kScanCodes[static_cast<std::size_t>(key)]; }

const KeySequence* find(std::string_view bytes) {
    for (const KeySequence& row : kSequences)
        if (row.bytes == bytes) return &row;
    return nullptr;
}

// The modifier bits of an xterm modifier parameter m (1 + the bits); -1 when
// it is malformed or out of range.
int modifier_bits(std::string_view parameter) {
    int m = 0;
    const auto [end, error] = std::from_chars(parameter.data(), parameter.data() + parameter.size(), m);
    if (error != std::errc() || end != parameter.data() + parameter.size() || m < 1 || m > 16) return -1;
    return m - 1;
}

}  // namespace

std::span<const KeySequence> key_sequences() noexcept { return kSequences; }

std::optional<std::string> pc_key(PcKey key, int modifiers) {
    const ScanCodes codes = scan_codes(key);
    int scan = codes.plain;
    if (modifiers & kControl)
        scan = codes.control;
    else if (modifiers & (kAlt | kMeta))
        scan = codes.alt;
    else if (modifiers & kShift)
        scan = codes.shift;
    if (scan == 0) return std::nullopt;
    return std::string{'\0', static_cast<char>(scan)};
}

std::optional<std::string> key_for_sequence(std::string_view sequence) {
    if (const KeySequence* row = find(sequence)) return pc_key(row->key, row->modifiers);
    for (const KeypadSequence& row : kKeypad)
        if (row.bytes == sequence) return std::string(1, row.character);
    if (sequence.size() < 3 || sequence[0] != '\x1b') return std::nullopt;

    const char introducer = sequence[1];
    const char final = sequence.back();
    const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
    const std::size_t semicolon = parameters.find(';');
    const std::string_view first = parameters.substr(0, semicolon);
    const std::string_view second =
        semicolon == std::string_view::npos ? std::string_view{} : parameters.substr(semicolon + 1);

    std::string base;
    int modifiers = 0;
    if (introducer == '[' && (final == '~' || final == '^' || final == '$' || final == '@')) {
        // CSI n;m~, and rxvt's CSI n^ (Control), CSI n$ (Shift), CSI n@ (both).
        if (first.empty()) return std::nullopt;
        base = "\x1b[" + std::string(first) + '~';
        if (!second.empty()) modifiers = modifier_bits(second);
        if (final == '^') modifiers |= kControl;
        if (final == '$') modifiers |= kShift;
        if (final == '@') modifiers |= kControl | kShift;
    } else if (introducer == '[' || introducer == 'O') {
        // CSI 1;m X, CSI m X, SS3 m X, SS3 1;m X.
        const std::string_view m = second.empty() ? first : (first == "1" ? second : std::string_view{});
        if (m.empty() || (!second.empty() && first != "1")) return std::nullopt;
        modifiers = modifier_bits(m);
        base = std::string("\x1b") + introducer + final;
        if (!find(base)) base = std::string(introducer == '[' ? "\x1bO" : "\x1b[") + final;
    } else {
        return std::nullopt;
    }
    if (modifiers < 0) return std::nullopt;
    const KeySequence* row = find(base);
    if (!row) return std::nullopt;
    return pc_key(row->key, modifiers | row->modifiers);
}

std::optional<std::string> KeyMap::key_for(std::string_view sequence) const {
    // The first of the description's keys with these bytes: plain keys are
    // listed before modified ones, so a string named twice is the plain key.
    for (const DescribedKey& described : described_)
        if (described.bytes == sequence) return pc_key(described.key, described.modifiers);
    return key_for_sequence(sequence);
}

}  // namespace tollog::terminal
