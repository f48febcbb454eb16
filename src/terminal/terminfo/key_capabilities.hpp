#pragma once

#include <span>
#include <string>

#include "terminal/keys/key_table.hpp"

namespace tollog::terminal {

// A key capability of the terminfo database: its name and the key it names.
struct KeyCapability {
    std::string name;
    PcKey key;
    int modifiers = kNoModifier;
};

// Every key capability the program reads from a terminal's description,
// the plain keys first:
// - the standard ones: kcuu1, kcud1, kcub1, kcuf1, khome, kend, kpp, knp,
//   kich1, kdch1, kf1..kf12, kcbt; the shifted kri, kind, kLFT, kRIT,
//   kHOM, kEND, kIC, kDC, kPRV, kNXT;
// - kf13..kf60 as the function keys with modifiers, counted as the entries
//   of xterm and its kind count them: Shift (13..24), Control (25..36),
//   Control+Shift (37..48), Alt (49..60). rxvt's and the Linux console's
//   entries count their higher function keys their own way; such a key
//   then reaches the program as some other modified function key, which
//   no screen tells apart from it;
// - the extended names of xterm's modified cursor and editing keys, kUP
//   and kDN (Shift) and kUP3..kNXT8, whose digit is xterm's modifier
//   parameter (3 Alt, 5 Control, ...).
std::span<const KeyCapability> key_capabilities();

}  // namespace tollog::terminal
