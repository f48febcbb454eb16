#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tollog::testing {

// A fresh, empty directory that is the current directory for as long as
// the object lives; the previous current directory comes back and the
// directory is removed with everything in it at the end.
class ScratchDirectory {
public:
    ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory();

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Writes a file in the current directory: the bytes as given.
void write_file(const std::string& name, std::string_view bytes);

// Writes a file in the current directory: each line followed by CR LF.
void write_lines(const std::string& name, const std::vector<std::string>& lines);

}  // namespace tollog::testing
