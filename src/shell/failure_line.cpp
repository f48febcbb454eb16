/*
 * Joins the parts of an error into one line, the Failure overload passing its file and reason to
 * the other.
 */
#include "shell/failure_line.hpp"

#include "shell/shown_text.hpp"

namespace tollog::shell {

std::string failure_line(std::string_view operation, std::string_view file, std::string_view reason) {
    std::string line = "tollog: ";
    line += operation;
    line += ": ";
    if (!file.empty()) {
        // Only the file name goes through shown; operation and reason are added unchanged.
        line += shown(file);
        line += ": ";
    }
    line += reason;
    line += '\n';
    return line;
}

std::string failure_line(std::string_view operation, const Failure& failure) {
    return failure_line(operation, failure.file(), failure.reason());
}

}  // namespace tollog::shell
