#include "terminal/process/thread_without_signals.hpp"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace tollog::terminal {

std::jthread start_thread_without_signals(std::function<void(std::stop_token)> work) {
    // A new thread starts with its creator's mask: the sent signals blocked
    // for the moment of the start, then the caller's own mask back.
    sigset_t sent;
    sigfillset(&sent);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
        sigdelset(&sent, fault);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &sent, &previous);
    struct Restore {
        const sigset_t& mask;
        ~Restore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{previous};
    return std::jthread(std::move(work));
}

}  // namespace tollog::terminal
