// The line source over arbitrary bytes, held line by line against the plain
// reading of the same bytes (tests/support/plain_reading.hpp). The first three input bytes choose the buffer
// size and search width (small buffers put refills inside lines, so that
// lines many times the buffer's size stream through it), the mix of reads,
// end-of-file tests, disconnect-line parts and searches for a line with a
// prefix, and the prefixes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <string>

#include "base/failure.hpp"
#include "fuzz_support.hpp"
#include "support/plain_reading.hpp"
#include "timeacct/file_descriptor.hpp"
#include "timeacct/line_parts.hpp"
#include "timeacct/line_source.hpp"
#include "timeacct/record_rules.hpp"

using tollog::Failure;
using tollog::FailureCode;
using tollog::fuzz::visible;
using tollog::timeacct::FileDescriptor;
using tollog::timeacct::LineSource;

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

// A line put together from what the reader hands its sink; a line comes
// whole or in pieces, never both, and ends once.
struct Collected {
    std::string text;
    int wholes = 0;
    int ends = 0;
    bool stray = false;  // an empty piece, or a piece after the end
    void whole(std::string_view line) {
        text.assign(line);
        ++wholes;
    }
    bool piece(std::string_view part) {
        stray = stray || part.empty() || wholes + ends != 0;
        text.append(part);
        return true;
    }
    void end() { ++ends; }
    bool sound() const { return !stray && wholes + ends == 1; }
};

// The plain form of a search for a line with a prefix: lines read one by one.
std::optional<std::string> plain_next_line_starting_with(tollog::testing::PlainReading& plain,
                                                         std::string_view prefix) {
    while (std::optional<std::string> line = plain.read_line())
        if (line->starts_with(prefix)) return line;
    return std::nullopt;
}

// The same by the source: the next line that begins with the first
// character, then a look at the rest.
std::optional<std::string> next_line_starting_with(LineSource& reader, std::string_view prefix) {
    for (;;) {
        Collected line;
        if (prefix.empty()) {
            if (reader.at_end()) return std::nullopt;
            reader.take_line(line);
        } else if (!reader.take_next(prefix.front(), line)) {
            return std::nullopt;
        }
        if (!line.sound()) tollog::fuzz::fail("a line handed on wrongly", visible(line.text));
        if (line.text.starts_with(prefix)) return line.text;
    }
}

constexpr std::string_view kPrefixes[] = {"", "D", "1", "10", "3/", "\n", "\r", "DD"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tollog::fuzz::Input input(data, size);
    const tollog::timeacct::FileTable::ReadOptions options = tollog::fuzz::read_options(input.byte());
    // The steps, two bits each, used round and round: a line taken whole
    // after zero or one end-of-file test, the parts of a disconnect line
    // taken as they stream past, or a search for the next line with a
    // prefix (as the record scan does).
    const std::uint8_t steps = input.byte();
    const std::uint8_t prefix_choice = input.byte();
    const std::string_view bytes = input.rest();

    LineSource reader(file_holding(bytes), "fuzz", options);
    tollog::testing::PlainReading plain(bytes);

    for (unsigned step = 0;; ++step) {
        // Made only for a failure's message.
        const auto where = [&] { return "step " + std::to_string(step) + " in " + visible(bytes); };
        const unsigned kind = (steps >> (step % 4 * 2)) & 3U;
        if (kind == 3) {
            const std::string_view prefix = kPrefixes[(prefix_choice + step) % std::size(kPrefixes)];
            // Now and then as the listing searches: many lines at a time.
            if (prefix.size() == 1 && (prefix_choice & 0x80) != 0) {
                const std::span<const tollog::timeacct::LineSpan> batch = reader.wanted_lines(prefix.front());
                for (const tollog::timeacct::LineSpan& found : batch) {
                    const std::string_view line(found.data, found.size);
                    const std::optional<std::string> wanted = plain_next_line_starting_with(plain, prefix);
                    FUZZ_CHECK(wanted && line == *wanted, "a batch of " + visible(prefix) + ", " + where());
                }
                if (!batch.empty()) continue;
            }
            const std::optional<std::string> expected = plain_next_line_starting_with(plain, prefix);
            const std::optional<std::string> found = next_line_starting_with(reader, prefix);
            FUZZ_CHECK(found.has_value() == expected.has_value(),
                       "search for " + visible(prefix) + ", " + where());
            if (!found) {
                FUZZ_CHECK(reader.at_end(), "not at the end after a failed search, " + where());
                return 0;
            }
            FUZZ_CHECK(*found == *expected, "found \"" + visible(*found) + "\", expected \"" +
                                                visible(*expected) + "\" for " + visible(prefix) + ", " +
                                                where());
            FUZZ_CHECK(reader.at_end() == plain.at_end(), where());
            continue;
        }
        if (kind == 1) FUZZ_CHECK(reader.at_end() == plain.at_end(), where());

        const std::optional<std::string> expected = plain.read_line();
        if (!expected) {
            FUZZ_CHECK(reader.at_end(), where());
            bool past_end = false;
            try {
                reader.skip_line();
            } catch (const Failure& failure) {
                past_end = failure.code() == FailureCode::InputPastEnd;
            }
            FUZZ_CHECK(past_end, "no failure past the end, " + where());
            return 0;
        }
        if (kind == 2) {
            tollog::timeacct::DisconnectParts parts;
            reader.take_line(parts);
            const std::string_view code =
                expected->size() <= 2 ? std::string_view{} : std::string_view(*expected).substr(2, 5);
            FUZZ_CHECK(parts.code() == code, "code \"" + visible(parts.code()) + "\" of \"" +
                                                 visible(*expected) + "\", " + where());
            const std::string_view field = tollog::timeacct::elapsed_time_field(*expected);
            FUZZ_CHECK(parts.field() == field, "field \"" + visible(parts.field()) + "\", expected \"" +
                                                   visible(field) + "\" of \"" + visible(*expected) + "\", " +
                                                   where());
        } else {
            Collected line;
            reader.take_line(line);
            FUZZ_CHECK(line.sound(), "a line handed on wrongly, " + where());
            FUZZ_CHECK(line.text == *expected, "read \"" + visible(line.text) + "\", expected \"" +
                                                   visible(*expected) + "\", " + where());
        }
        FUZZ_CHECK(reader.at_end() == plain.at_end(), where());
    }
}
