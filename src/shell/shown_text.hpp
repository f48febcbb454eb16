#pragma once

#include <string>
#include <string_view>

namespace tollog::shell {

// A text from outside (an argument, a file name) as it can go to a
// terminal: control characters and bytes that are not UTF-8 are shown as
// \xHH and a backslash as \\, so that the text cannot send the terminal a
// sequence of its own.
std::string shown(std::string_view text);

}  // namespace tollog::shell
