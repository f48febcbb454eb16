#include "bench_files.hpp"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace tollog::bench {

TemporaryLog::TemporaryLog(const LogOptions& options) {
    path_ = (std::filesystem::temp_directory_path() /
             ("tollog-bench-" + std::to_string(::getpid()) + "-" + std::to_string(options.seed) + ".log"))
                .string();
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot create " + path_);
    bytes_ = generate_log(options, [&](std::string_view chunk) {
        std::fwrite(chunk.data(), 1, chunk.size(), out);
    });
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path_);
}

TemporaryLog::~TemporaryLog() { std::remove(path_.c_str()); }

std::string generated_log(const LogOptions& options) {
    std::string all;
    generate_log(options, [&](std::string_view chunk) { all.append(chunk); });
    return all;
}

}  // namespace tollog::bench
