#pragma once

#include <string>

namespace tollog::terminal {

// Ends the program from wherever it stands: thrown when the keyboard input
// closes, when a terminating signal arrives, or when the user breaks out of
// an entry. It is no failure: the failure trap lets it pass, and main()
// returns its status once every destructor (open files, terminal modes)
// has run.
class ProgramExit {
public:
    explicit ProgramExit(int status, std::string message = {})
        : status_(status), message_(std::move(message)) {}

    int status() const noexcept { return status_; }
    // A line for standard error, or empty.
    const std::string& message() const noexcept { return message_; }

private:
    int status_;
    std::string message_;
};

}  // namespace tollog::terminal
