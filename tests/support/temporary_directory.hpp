#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tollog::testing {

// A fresh empty directory that is the current directory for the lifetime of
// the object; the earlier current directory comes back and the directory is
// removed with everything in it at the end.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory();

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Whole-file helpers for the files a test makes in the current directory.
void write_file(const std::filesystem::path& name, std::string_view bytes);
std::string read_file(const std::filesystem::path& name);

}  // namespace tollog::testing
