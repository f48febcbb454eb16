#pragma once

#include <functional>
#include <thread>

namespace tollog::terminal {

// A thread that no signal sent to the process is delivered to: those are
// all handled on the main path, where the handlers' notes are looked at.
// The faults that the thread's own code may raise (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT) are not blocked, so that a crash
// in it goes through the crash handler and gives the terminal back. For
// helpers that only wait on files.
std::jthread start_thread_without_signals(std::function<void(std::stop_token)> work);

}  // namespace tollog::terminal
