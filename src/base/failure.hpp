#pragma once

#include <stdexcept>
#include <string>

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
// and caught only by the failure trap of the main menu loop; no call site
// tests for it. The text is for developers and tests; the user is never
// shown it.
class Failure : public std::runtime_error {
public:
    Failure(FailureCode code, const std::string& what) : std::runtime_error(what), code_(code) {}

    FailureCode code() const noexcept { return code_; }

private:
    FailureCode code_;
};

}  // namespace tollog
