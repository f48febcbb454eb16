#include "shell/command_signals.hpp"

#include "terminal/process/program_exit.hpp"
#include "terminal/process/signal_watch.hpp"

namespace tollog::shell {

ScriptResult run_answering_signals(const std::function<ScriptResult()>& work) {
    ScriptResult result;
    int signal = 0;
    {
        const terminal::SignalWatch watch(terminal::SignalScope::Command);
        try {
            result = work();
        } catch (const terminal::ProgramExit& exit) {
            // A terminating signal: the work has unwound, its files are
            // closed and its temporary file is gone.
            result = {exit.status(), "", exit.message()};
        }
        signal = terminal::SignalWatch::termination();
    }
    if (signal != 0) terminal::die_by_signal(signal);
    return result;
}

}  // namespace tollog::shell
