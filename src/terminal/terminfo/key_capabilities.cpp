/*
 * Builds the table that ties terminfo key names to the program's keys and modifiers, for
 * read_terminal_description to look up one by one. The table is made on the first call and then
 * shared. Several names may stand for one key, as kri, kUP and kUP2 do for Shift+Up.
 */
#include "terminal/terminfo/key_capabilities.hpp"

#include <vector>

namespace tollog::terminal {
namespace {

std::vector<KeyCapability> all_key_capabilities() {
    std::vector<KeyCapability> all = {
        {"kcuu1", PcKey::Up},     {"kcud1", PcKey::Down},   {"kcub1", PcKey::Left},
        {"kcuf1", PcKey::Right},  {"khome", PcKey::Home},   {"kend", PcKey::End},
        {"kpp", PcKey::PageUp},   {"knp", PcKey::PageDown}, {"kich1", PcKey::Insert},
        {"kdch1", PcKey::Delete}, {"kcbt", PcKey::BackTab},
    };
    // The casts below count upwards from F1, so F1 to F12 must stay consecutive in PcKey.
    const int first_function_key = static_cast<int>(PcKey::F1);
    for (int n = 1; n <= 12; ++n)
        all.push_back({"kf" + std::to_string(n), static_cast<PcKey>(first_function_key + n - 1)});

    const struct {
        const char* name;
        PcKey key;
    } shifted[] = {
        {"kri", PcKey::Up},      {"kind", PcKey::Down},     {"kLFT", PcKey::Left},  {"kRIT", PcKey::Right},
        {"kHOM", PcKey::Home},   {"kEND", PcKey::End},      {"kIC", PcKey::Insert}, {"kDC", PcKey::Delete},
        {"kPRV", PcKey::PageUp}, {"kNXT", PcKey::PageDown}, {"kUP", PcKey::Up},     {"kDN", PcKey::Down},
    };
    for (const auto& s : shifted) all.push_back({s.name, s.key, kShift});

    // The order of the groups fixes the numbering: group 2 with n = 5 gives 12 * 3 + 5, so kf41 is
    // Control+Shift+F5.
    const int groups[] = {kShift, kControl, kControl | kShift, kAlt};
    for (int group = 0; group < 4; ++group)
        for (int n = 1; n <= 12; ++n)
            all.push_back({"kf" + std::to_string(12 * (group + 1) + n),
                           static_cast<PcKey>(first_function_key + n - 1), groups[group]});

    const struct {
        const char* base;
        PcKey key;
    } modified[] = {
        {"kUP", PcKey::Up},      {"kDN", PcKey::Down},      {"kLFT", PcKey::Left},  {"kRIT", PcKey::Right},
        {"kHOM", PcKey::Home},   {"kEND", PcKey::End},      {"kIC", PcKey::Insert}, {"kDC", PcKey::Delete},
        {"kPRV", PcKey::PageUp}, {"kNXT", PcKey::PageDown},
    };
    // xterm's parameter is one more than the modifier bits, so kUP5 yields 4, Control. This needs
    // kShift, kAlt and kControl to be 1, 2 and 4.
    for (int parameter = 2; parameter <= 8; ++parameter)
        for (const auto& m : modified)
            all.push_back({m.base + std::to_string(parameter), m.key, parameter - 1});
    return all;
}

}  // namespace

std::span<const KeyCapability> key_capabilities() {
    // Static storage keeps the returned span valid after the call.
    static const std::vector<KeyCapability> all = all_key_capabilities();
    return all;
}

}  // namespace tollog::terminal
