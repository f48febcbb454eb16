/*
 * Turns the bytes of a file into lines, and those lines into call records and the text of the
 * monthly log. PlainReading does the byte work, and the functions that take bytes all go through
 * its read_line, which asks at_end first, so each of them stops at the same place.
 */
#include "support/plain_reading.hpp"

#include <utility>

#include "timeacct/record_rules.hpp"

namespace tollog::testing {

namespace {

constexpr char kEndOfFile = 26;

}  // namespace

bool PlainReading::at_end() {
    // The LF of a CR LF is taken only when the next line or the end is asked for. The flag falls
    // even if another byte stands there, so in "a\r\0\nb" the LF opens the second line.
    if (lf_pending_) {
        if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
        lf_pending_ = false;
    }
    return pos_ >= bytes_.size() || bytes_[pos_] == kEndOfFile;
}

std::optional<std::string> PlainReading::read_line() {
    if (at_end()) return std::nullopt;
    std::string line;
    while (pos_ < bytes_.size()) {
        const char c = bytes_[pos_];
        if (c == kEndOfFile) break;  // stays next: the file ends here
        ++pos_;
        // Dropped before the CR test, so that back() is the last kept character: "a\n\0\rb" keeps
        // its CR.
        if (c == '\0') continue;
        if (c == '\r' && (line.empty() || line.back() != '\n')) {
            lf_pending_ = true;
            break;
        }
        line.push_back(c);
    }
    return line;
}

Lines plain_lines(std::string_view bytes) {
    Lines lines;
    PlainReading reading(bytes);
    while (std::optional<std::string> line = reading.read_line()) lines.push_back(std::move(*line));
    return lines;
}

Lines starting_with(const Lines& lines, std::string_view prefix) {
    Lines kept;
    for (const std::string& line : lines)
        if (line.starts_with(prefix)) kept.push_back(line);
    return kept;
}

PlainRecords plain_call_records(std::string_view bytes, std::string_view match) {
    PlainRecords found;
    PlainReading reading(bytes);
    while (std::optional<std::string> line = reading.read_line()) {
        if (!timeacct::is_date_line(*line, match)) continue;
        // A further date line met here is passed over and starts no record of its own; the first
        // one stays paired with the disconnect line.
        for (;;) {
            std::optional<std::string> further = reading.read_line();
            if (!further) {
                found.cut_off = std::move(*line);
                return found;
            }
            if (timeacct::is_disconnect_line(*further)) {
                found.records.push_back({std::move(*line), std::move(*further)});
                break;
            }
        }
    }
    return found;
}

std::string plain_monthly_log(const PlainRecords& records) {
    std::string bytes;
    for (const PlainRecord& record : records.records)
        bytes += record.date_line + "\r\n" + record.disconnect_line + "\r\n";
    if (records.cut_off) bytes += *records.cut_off + "\r\n";
    return bytes;
}

Lines plain_disconnect_lines(std::string_view bytes) {
    Lines lines;
    for (std::string& line : plain_lines(bytes))
        if (timeacct::is_disconnect_line(line)) lines.push_back(std::move(line));
    return lines;
}

}  // namespace tollog::testing
