#pragma once

#include <cstdint>
#include <string>

#include "log_generator.hpp"

namespace tollog::bench {

// A generated log in a file of its own under the system's temporary folder,
// removed again when the object goes.
class TemporaryLog {
public:
    explicit TemporaryLog(const LogOptions& options);
    ~TemporaryLog();
    TemporaryLog(const TemporaryLog&) = delete;
    TemporaryLog& operator=(const TemporaryLog&) = delete;

    const std::string& path() const noexcept { return path_; }
    std::uint64_t bytes() const noexcept { return bytes_; }

private:
    std::string path_;
    std::uint64_t bytes_ = 0;
};

// The whole generated log in memory.
std::string generated_log(const LogOptions& options);

}  // namespace tollog::bench
