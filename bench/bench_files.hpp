#pragma once

#include <cstdint>
#include <string>

#include "log_generator.hpp"

namespace tollog::bench {

// A generated log in a folder of its own under the system's temporary
// folder, removed again when the object goes. The program opens files of
// the current directory only, so a user of the log changes to folder().
class TemporaryLog {
public:
    explicit TemporaryLog(const LogOptions& options);
    ~TemporaryLog();
    TemporaryLog(const TemporaryLog&) = delete;
    TemporaryLog& operator=(const TemporaryLog&) = delete;

    const std::string& folder() const noexcept { return folder_; }
    const std::string& name() const noexcept { return name_; }
    std::uint64_t bytes() const noexcept { return bytes_; }

private:
    std::string folder_;
    std::string name_;
    std::uint64_t bytes_ = 0;
};

// The whole generated log in memory.
std::string generated_log(const LogOptions& options);

}  // namespace tollog::bench
