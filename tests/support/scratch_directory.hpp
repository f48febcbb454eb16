#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tollog::testing {

// A fresh empty directory made the current directory for the life of the
// object; the previous current directory comes back and the directory and
// everything in it are removed at the end.
class ScratchDirectory {
public:
    ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory();

    const std::filesystem::path& path() const noexcept { return path_; }

    // Writes (or replaces) a file of the directory with exactly these bytes.
    void write_file(std::string_view name, std::string_view bytes) const;
    // The bytes of a file of the directory.
    std::string read_file(std::string_view name) const;
    bool exists(std::string_view name) const;
    // The names in the directory, sorted, one per line.
    std::string listing() const;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace tollog::testing
