#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tollog {

// Run-time failure codes the system raises.
enum class FailureCode : int {
    IllegalFunctionCall = 5,
    OutOfMemory = 7,
    BadFileName = 52,
    FileNotFound = 53,
    BadFileMode = 54,
    FileAlreadyOpen = 55,
    DeviceIoError = 57,
    DiskFull = 61,
    InputPastEnd = 62,
    PathFileAccessError = 75,
};

// The one failure type of the program. It is thrown where a failure arises
// and caught only by the failure trap of the main menu loop (or by a
// command of the command line); no call site tests for it. what() is for
// developers and tests. file() and reason() are for the user: the file the
// failure concerns (empty when none does) and why, in the system's words
// (errno's text) or the rule's own; they are told on standard error, never
// on the screen, whose notice names no failure.
class Failure : public std::runtime_error {
public:
    Failure(FailureCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
    Failure(FailureCode code, const std::string& what, std::string file, std::string reason)
        : std::runtime_error(what), code_(code), file_(std::move(file)), reason_(std::move(reason)) {}

    FailureCode code() const noexcept { return code_; }
    const std::string& file() const noexcept { return file_; }
    // The reason given where the failure arose, else what().
    std::string reason() const { return reason_.empty() ? std::string(what()) : reason_; }

    // For a caller that knows more than the throw site: a read past the end
    // of the call log inside a record is a record cut off.
    void tell(std::string file, std::string reason) {
        file_ = std::move(file);
        reason_ = std::move(reason);
    }

private:
    FailureCode code_;
    std::string file_;
    std::string reason_;
};

}  // namespace tollog
