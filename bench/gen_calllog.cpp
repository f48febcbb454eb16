// Writes a call log (or, with --monthly, a monthly log) of about the given
// size for the benchmarks: deterministic for a given seed.
//
//   gen_calllog [--monthly] [--month N] [--seed N] SIZE FILE
//
// SIZE is a byte count with an optional K, M or G (powers of 1024).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "log_generator.hpp"

namespace {

int usage() {
    std::fprintf(stderr, "usage: gen_calllog [--monthly] [--month N] [--seed N] SIZE FILE\n");
    return 2;
}

bool parse_size(std::string_view text, std::uint64_t& bytes) {
    char* end = nullptr;
    const std::string copy(text);
    const unsigned long long value = std::strtoull(copy.c_str(), &end, 10);
    if (end == copy.c_str()) return false;
    std::uint64_t scale = 1;
    const std::string_view suffix(end);
    if (suffix == "K" || suffix == "k")
        scale = 1ull << 10;
    else if (suffix == "M" || suffix == "m")
        scale = 1ull << 20;
    else if (suffix == "G" || suffix == "g")
        scale = 1ull << 30;
    else if (!suffix.empty())
        return false;
    bytes = value * scale;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tollog::bench::LogOptions options;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string_view flag(argv[i]);
        if (flag == "--monthly") {
            options.kind = tollog::bench::LogKind::MonthlyLog;
        } else if ((flag == "--month" || flag == "--seed") && i + 1 < argc) {
            const unsigned long long value = std::strtoull(argv[++i], nullptr, 10);
            if (flag == "--seed")
                options.seed = value;
            else
                options.month = static_cast<int>(value);
        } else {
            return usage();
        }
    }
    if (argc - i != 2 || !parse_size(argv[i], options.target_bytes)) return usage();
    if (options.month < 1 || options.month > 12) return usage();

    std::FILE* out = std::fopen(argv[i + 1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "gen_calllog: %s: %s\n", argv[i + 1], std::strerror(errno));
        return 1;
    }
    bool ok = true;
    tollog::bench::generate_log(options, [&](std::string_view chunk) {
        ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), out) == chunk.size();
    });
    ok = (std::fclose(out) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "gen_calllog: %s: write failed\n", argv[i + 1]);
        return 1;
    }
    return 0;
}
