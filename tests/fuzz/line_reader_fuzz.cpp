// The line reader over arbitrary bytes, held line by line against a plain
// reading of the same bytes. The first two input bytes choose the buffer
// size (small ones force refills and growth inside lines) and how often
// the end-of-file test is asked between reads.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "screenkit/failure.hpp"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tollog::fuzz::Input input(data, size);
    const std::size_t buffer_size = buffer_size_of(input.byte());
    const std::uint8_t probes = input.byte();
    const std::string_view bytes = input.rest();

    LineReader reader(file_holding(bytes), "fuzz", buffer_size);
    tollog::fuzz::PlainReading plain(bytes);

    for (unsigned line_number = 0;; ++line_number) {
        // Zero, one or two end-of-file tests before the read, as the
        // callers do (the record scan reads without testing inside a record).
        const unsigned tests = (probes >> (line_number % 4 * 2)) & 3U;
        for (unsigned t = 0; t < tests % 3; ++t) FUZZ_CHECK(reader.at_end() == plain.at_end(), visible(bytes));

        const std::optional<std::string> expected = plain.read_line();
        if (!expected) {
            FUZZ_CHECK(reader.at_end(), visible(bytes));
            bool past_end = false;
            try {
                (void)reader.read_line();
            } catch (const Failure& failure) {
                past_end = failure.code() == FailureCode::InputPastEnd;
            }
            FUZZ_CHECK(past_end, visible(bytes));
            return 0;
        }
        const std::string_view line = reader.read_line();
        FUZZ_CHECK(line == *expected, "line " + std::to_string(line_number) + ": read \"" + visible(line) +
                                           "\", expected \"" + visible(*expected) + "\" in " + visible(bytes));
        // The line stays valid across the end-of-file test.
        FUZZ_CHECK(reader.at_end() == plain.at_end(), visible(bytes));
        FUZZ_CHECK(line == *expected, "line moved by at_end: " + visible(bytes));
    }
}
