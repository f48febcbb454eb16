#pragma once

#include <functional>

#include "shell/script_commands.hpp"

namespace tollog::shell {

// Runs the work of a command for scripts (run_script) with the signals a
// command answers: one that ends the program (SIGINT, SIGTERM, SIGHUP...)
// unwinds the work at its next look at the signals, so that what it made
// is removed and an earlier monthly log stays whole, and then the process
// dies by that same signal, as the caller of an interrupted command
// expects; one that comes once the work is done ends it there. Beyond the
// file size limit a write fails (EFBIG) and is reported as any failed
// write. A closed pipe, a stop and a continue keep their defaults.
ScriptResult run_answering_signals(const std::function<ScriptResult()>& work);

}  // namespace tollog::shell
