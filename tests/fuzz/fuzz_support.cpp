/*
 * Gives fuzz targets their failure report, a temporary directory to work in, and helpers that pick
 * read options and turn screen cells or raw bytes into text. The directory's path is shared state:
 * enter_work_directory sets it once and makes it current, so relative names given to the file
 * helpers land there. It must run before empty_work_directory, which lists that path.
 */
#include "fuzz_support.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tollog::fuzz {

void fail(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "fuzz check failed: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    // abort skips the atexit handlers, so the work directory stays on disk after a failed check.
    std::abort();
}

namespace {

std::filesystem::path& work_directory() {
    static std::filesystem::path path;
    return path;
}

void remove_work_directory() {
    std::error_code ignored;
    if (!work_directory().empty()) std::filesystem::remove_all(work_directory(), ignored);
}

}  // namespace

void enter_work_directory() {
    if (!work_directory().empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "tollog-fuzz.XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp", pattern);
    work_directory() = pattern;
    std::filesystem::current_path(work_directory());
    // Registered after the static path is constructed, so the handler runs before that path is
    // destroyed.
    std::atexit(remove_work_directory);
}

void write_file(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write", name);
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) fail("cannot read", name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string& name) { return std::filesystem::exists(name); }

void empty_work_directory() {
    for (const auto& entry : std::filesystem::directory_iterator(work_directory()))
        std::filesystem::remove_all(entry.path());
}

timeacct::FileTable::ReadOptions read_options(std::uint8_t choice) {
    const std::span<const timeacct::SearchWidth> widths = timeacct::search_widths();
    // For example, 200 gives 200 % 64 = 8, so a 9-byte buffer, and 200 / 64 = 3, which turns
    // read_ahead on and picks widths[3 % widths.size()].
    const std::size_t size = choice % 64 == 63 ? timeacct::kReadBufferSize : std::size_t{1} + choice % 64;
    timeacct::FileTable::ReadOptions options{size, widths[(choice / 64) % widths.size()]};
    options.read_ahead = choice / 64 == 3;
    options.read_ahead_from = 0;
    return options;
}

std::string cells(const terminal::Frame& frame, int row, int column, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && column + static_cast<int>(i) <= 80; ++i)
        text.push_back(static_cast<char>(frame.at(row, column + static_cast<int>(i)).code));
    return text;
}

std::string visible(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a literal \x41 in the input can't pass for an escaped
        // byte.
        if (b >= 32 && b < 127 && b != '\\') {
            text.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            text += hex;
        }
        // Tested after each byte, so the cut never splits an escape.
        if (text.size() > 2000) return text + "...";
    }
    return text;
}

}  // namespace tollog::fuzz
