#pragma once

#include <functional>
#include <thread>

namespace tollog::terminal {

// A thread that no signal is ever delivered to: every signal sent to the
// process is handled on the main path, where the handlers' notes are
// looked at. For helpers that only wait on files.
std::jthread start_thread_without_signals(std::function<void(std::stop_token)> work);

}  // namespace tollog::terminal
