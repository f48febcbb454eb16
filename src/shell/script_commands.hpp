#pragma once

#include <string>
#include <string_view>

#include "shell/command_line.hpp"

namespace tollog::shell {

// What a command for scripts gives: the texts for standard output and
// standard error, and its status (0, or 1 after a failure, when standard
// output gets nothing; 70 for an internal fault).
struct ScriptResult {
    int status = 0;
    std::string output;
    std::string error;
};

// The name of a command's operation, as its failure lines give it.
std::string_view operation_of(Script script);

// Runs the command's operation in the current directory, with the same
// code as the screen's menu item, and writes its result as text: tab-
// separated lines, or one JSON object. `utf8` is the locale's character
// set: the texts are written as the screen shows them there (PC
// characters in UTF-8, or their ASCII look-alikes), file names as they are
// made. Touches no terminal.
ScriptResult run_script(const ScriptRequest& request, bool utf8);

// Writes the result to the two descriptors; returns its status, or 1 with
// a failure line when standard output cannot take the text (closed, a full
// disk). Nothing is retried but an interrupted write.
int give_script_result(const ScriptResult& result, std::string_view operation, int output_fd, int error_fd);

}  // namespace tollog::shell
