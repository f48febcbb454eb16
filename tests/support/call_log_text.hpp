#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tollog::testing {

// The lines, each followed by CR LF, as the call log and the monthly log
// hold them.
inline std::string crlf_lines(std::initializer_list<std::string_view> lines) {
    std::string bytes;
    for (std::string_view line : lines) {
        bytes.append(line);
        bytes.append("\r\n");
    }
    return bytes;
}

}  // namespace tollog::testing
