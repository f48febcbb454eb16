#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/painting/frame.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::fuzz {

// Prints what went wrong and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(std::string_view what, std::string_view detail = {});

#define FUZZ_CHECK(condition, detail)                                 \
    do {                                                              \
        if (!(condition)) ::tollog::fuzz::fail(#condition, (detail)); \
    } while (false)

// The input of one run, taken from the front piece by piece; whatever is
// asked for past its end is 0 or empty.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t byte() {
        if (bytes_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }
    std::string_view take(std::size_t n) {
        const std::string_view part = bytes_.substr(0, n);
        bytes_.remove_prefix(part.size());
        return part;
    }
    std::string_view rest() { return take(bytes_.size()); }
    bool empty() const noexcept { return bytes_.empty(); }

private:
    std::string_view bytes_;
};

// A fresh directory made the current directory on first use, removed with
// everything in it when the process ends. Every run of a target works in it.
void enter_work_directory();
void write_file(const std::string& name, std::string_view bytes);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);
// Removes every file of the work directory.
void empty_work_directory();

// How a target's files are read, from one input byte: its low six bits
// give a read buffer of 1 to 63 bytes (63: the program's own size), so that
// refills fall inside lines and records, and its top two bits a search width
// of those the processor runs; where both are set, the file is read ahead in
// a thread (where there is a second processor), whatever its size.
timeacct::FileTable::ReadOptions read_options(std::uint8_t choice);

// The codes of `count` cells of a row from a column on, as text; fewer at
// the right edge of the screen.
std::string cells(const terminal::Frame& frame, int row, int column, std::size_t count);

// Text shown for a failure's detail: printable bytes kept, others in hex.
std::string visible(std::string_view bytes);

}  // namespace tollog::fuzz
