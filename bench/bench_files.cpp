/*
 * Generates a log either into a file in a folder made for it or into one string. Both ways hand
 * generate_log a sink and differ only in where the chunks go.
 */
#include "bench_files.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace tollog::bench {

TemporaryLog::TemporaryLog(const LogOptions& options) {
    // Process id and seed together name the folder, so logs that live at the same time in one
    // process need different seeds.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tollog-bench-" + std::to_string(::getpid()) + "-" + std::to_string(options.seed));
    std::filesystem::create_directories(folder);
    folder_ = folder.string();
    name_ = "BENCH.LOG";
    const std::string path = (folder / name_).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot create " + path);
    bytes_ = generate_log(options,
                          [&](std::string_view chunk) { std::fwrite(chunk.data(), 1, chunk.size(), out); });
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
}

TemporaryLog::~TemporaryLog() {
    std::error_code ignored;
    // This overload reports failure through the error code, so a failed removal does not throw out
    // of the destructor.
    std::filesystem::remove_all(folder_, ignored);
}

std::string generated_log(const LogOptions& options) {
    std::string all;
    generate_log(options, [&](std::string_view chunk) { all.append(chunk); });
    return all;
}

}  // namespace tollog::bench
