// The line reader over arbitrary bytes, held line by line against a plain
// reading of the same bytes. The first three input bytes choose the buffer
// size (small ones force refills and growth inside lines), the mix of
// reads, end-of-file tests and searches for a line with a prefix, and the
// prefixes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "base/failure.hpp"
#include "timeacct/file_descriptor.hpp"
#include "timeacct/line_reader.hpp"

using tollog::Failure;
using tollog::FailureCode;
using tollog::fuzz::visible;
using tollog::timeacct::FileDescriptor;
using tollog::timeacct::LineReader;

namespace {

FileDescriptor file_holding(std::string_view bytes) {
    FileDescriptor fd(::memfd_create("call-log", MFD_CLOEXEC));
    if (!fd.valid()) tollog::fuzz::fail("memfd_create");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n <= 0) tollog::fuzz::fail("write to memfd");
        done += static_cast<std::size_t>(n);
    }
    if (::lseek(fd.get(), 0, SEEK_SET) != 0) tollog::fuzz::fail("lseek");
    return fd;
}

std::size_t buffer_size_of(std::uint8_t choice) {
    if (choice == 255) return tollog::timeacct::kReadBufferSize;
    return std::size_t{1} + choice % 130;
}

// The plain form of next_line_starting_with: lines read one by one.
std::optional<std::string> plain_next_line_starting_with(tollog::fuzz::PlainReading& plain, std::string_view prefix) {
    while (std::optional<std::string> line = plain.read_line())
        if (line->starts_with(prefix)) return line;
    return std::nullopt;
}

constexpr std::string_view kPrefixes[] = {"", "D", "1", "10", "3/", "\n", "\r", "DD"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tollog::fuzz::Input input(data, size);
    const std::size_t buffer_size = buffer_size_of(input.byte());
    // The steps, two bits each, used round and round: a read after zero,
    // one or two end-of-file tests, or a search for the next line with a
    // prefix (as the record scan does).
    const std::uint8_t steps = input.byte();
    const std::uint8_t prefix_choice = input.byte();
    const std::string_view bytes = input.rest();

    LineReader reader(file_holding(bytes), "fuzz", buffer_size);
    tollog::fuzz::PlainReading plain(bytes);

    for (unsigned step = 0;; ++step) {
        // Made only for a failure's message.
        const auto where = [&] { return "step " + std::to_string(step) + " in " + visible(bytes); };
        const unsigned kind = (steps >> (step % 4 * 2)) & 3U;
        if (kind == 3) {
            const std::string_view prefix = kPrefixes[(prefix_choice + step) % std::size(kPrefixes)];
            const std::optional<std::string> expected = plain_next_line_starting_with(plain, prefix);
            const std::optional<std::string_view> found = reader.next_line_starting_with(prefix);
            FUZZ_CHECK(found.has_value() == expected.has_value(), "search for " + visible(prefix) + ", " + where());
            if (!found) {
                FUZZ_CHECK(reader.at_end(), "not at the end after a failed search, " + where());
                return 0;
            }
            FUZZ_CHECK(*found == *expected, "found \"" + visible(*found) + "\", expected \"" + visible(*expected) +
                                                "\" for " + visible(prefix) + ", " + where());
            FUZZ_CHECK(reader.at_end() == plain.at_end(), where());
            FUZZ_CHECK(*found == *expected, "line moved by at_end, " + where());
            continue;
        }
        for (unsigned t = 0; t < kind; ++t) FUZZ_CHECK(reader.at_end() == plain.at_end(), where());

        const std::optional<std::string> expected = plain.read_line();
        if (!expected) {
            FUZZ_CHECK(reader.at_end(), where());
            bool past_end = false;
            try {
                (void)reader.read_line();
            } catch (const Failure& failure) {
                past_end = failure.code() == FailureCode::InputPastEnd;
            }
            FUZZ_CHECK(past_end, "no failure past the end, " + where());
            return 0;
        }
        const std::string_view line = reader.read_line();
        FUZZ_CHECK(line == *expected,
                   "read \"" + visible(line) + "\", expected \"" + visible(*expected) + "\", " + where());
        // The line stays valid across the end-of-file test.
        FUZZ_CHECK(reader.at_end() == plain.at_end(), where());
        FUZZ_CHECK(line == *expected, "line moved by at_end, " + where());
    }
}
