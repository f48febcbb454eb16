#pragma once

namespace tollog::terminal::scan {

// PC keyboard scan codes of the extended keys the program acts on; an
// extended key reaches the program as code 0 followed by one of these.
inline constexpr int f1 = 59;
inline constexpr int f10 = 68;
inline constexpr int home = 71;
inline constexpr int up = 72;
inline constexpr int left = 75;
inline constexpr int right = 77;
inline constexpr int end = 79;
inline constexpr int down = 80;
inline constexpr int ins = 82;
inline constexpr int del = 83;
inline constexpr int ctrl_left = 115;
inline constexpr int ctrl_right = 116;
inline constexpr int ctrl_end = 117;
inline constexpr int f11 = 133;
inline constexpr int f12 = 134;

}  // namespace tollog::terminal::scan
