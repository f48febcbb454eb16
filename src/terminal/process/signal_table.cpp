#include "terminal/process/signal_table.hpp"

namespace tollog::terminal {
namespace {

using enum SignalRole;

// One row per signal the watch handles; the real-time signals, whose
// numbers are known only at run time, end the program as well.
// clang-format off
constexpr SignalRule kSignalRules[] = {
    {SIGHUP, Ends},        {SIGINT, Ends},      {SIGQUIT, Ends},     {SIGTERM, Ends},
    {SIGUSR1, Ends},       {SIGUSR2, Ends},     {SIGALRM, Ends},     {SIGVTALRM, Ends},
    {SIGPROF, Ends},       {SIGXCPU, Ends},     {SIGPOLL, Ends},
#ifdef SIGPWR
    {SIGPWR, Ends},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, Ends},
#endif
    {SIGSEGV, Crashes},    {SIGBUS, Crashes},   {SIGFPE, Crashes},   {SIGILL, Crashes},
    {SIGABRT, Crashes},    {SIGTRAP, Crashes},  {SIGSYS, Crashes},
    {SIGTSTP, Stops},      {SIGCONT, Continues}, {SIGWINCH, Resizes},
    {SIGPIPE, Ignored},    {SIGXFSZ, Ignored},
};
// clang-format on

}  // namespace

std::span<const SignalRule> listed_signal_rules() noexcept { return kSignalRules; }

std::optional<SignalRole> signal_role(int signal) noexcept {
    std::optional<SignalRole> found;
    for_each_signal_rule([&](int s, SignalRole role) {
        if (s == signal && !found) found = role;
    });
    return found;
}

}  // namespace tollog::terminal
