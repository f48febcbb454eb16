#include "shell/script_commands.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>

#include "base/failure.hpp"
#include "screenkit/number_text.hpp"
#include "shell/failure_line.hpp"
#include "terminal/charset/cp437.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/monthly_log_extraction.hpp"
#include "timeacct/monthly_total_report.hpp"
#include "timeacct/node_index.hpp"
#include "timeacct/node_table.hpp"
#include "timeacct/node_time_listing.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::shell {
namespace {

// A text of PC characters as the screen shows it in this locale.
std::string screen_text(std::string_view text, bool utf8) {
    std::string out;
    for (const char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        if (utf8)
            out += terminal::cp437_utf8(code);
        else
            out += terminal::cp437_ascii(code);
    }
    return out;
}

// A file name as the file table makes it: ASCII as it is, the other PC
// characters in UTF-8 where the locale's set is UTF-8.
std::string file_name_text(std::string_view name, bool utf8) {
    return timeacct::file_name_of(name, utf8 ? timeacct::NameEncoding::Utf8 : timeacct::NameEncoding::Bytes);
}

// A JSON string of UTF-8 text (screen_text or file_name_text in UTF-8).
std::string json_string(std::string_view text) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}
std::string json_pc_text(std::string_view text) { return json_string(screen_text(text, true)); }

// What every JSON object begins with: its opening brace, the version of
// its format, which changes only where a reader of the earlier one would
// be misled, and the month that was asked for (a command takes only 1 to
// 12 and 01 to 12). Appended, not prepended to: g++ 12 at -O3 warns of
// "{" + text (-Wrestrict) where there is nothing to warn of.
std::string json_head(std::string_view month) {
    std::string head = "{\"format\":1,\"month\":";
    head += json_pc_text(month);
    return head;
}

// A figure as the screen shows it, without the blank that stands for the
// sign of a number that is not negative ("-" stays).
std::string figure(float value) {
    std::string text = screenkit::number_text(value);
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

// The same figure as a JSON number: a fraction gets its 0 before the point
// (".5" is 0.5); the exponent form is JSON as it stands.
std::string json_number(float value) {
    std::string text = figure(value);
    const std::size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= digits || text[digits] != '.') return text;
    // Made anew rather than by insert(), which g++ 12 at -O3 warns of
    // (-Wrestrict) where there is nothing to warn of.
    std::string with_zero(digits, '-');
    with_zero += '0';
    with_zero.append(text, digits);
    return with_zero;
}

// The report's command waits for the end: nothing to show on the way.
class EndOnly final : public timeacct::MonthlyTotalSink {
public:
    void counted(const timeacct::MonthlyTotal&, bool) override {}
    void before_read() override {}
};

std::string report(timeacct::FileTable& files, const std::string& month, bool json, bool utf8) {
    const std::string match = timeacct::match_text(month);
    EndOnly sink;
    const timeacct::MonthlyTotal total = timeacct::count_monthly_total(files, match, sink);

    // No record of the month: no date.
    std::string first;
    std::string last;
    if (total.days.first) {
        timeacct::make_date_text(first, match, *total.days.first);
        timeacct::make_date_text(last, match, total.days.last);
    }
    const timeacct::TimeTotals& t = total.totals;
    if (json) {
        const bool dated = total.days.first.has_value();
        return json_head(month) + ",\"first\":" + (dated ? json_pc_text(first) : "null") +
               ",\"last\":" + (dated ? json_pc_text(last) : "null") +
               ",\"total\":{\"hours\":" + json_number(t.hours) + ",\"minutes\":" + json_number(t.minutes) +
               ",\"seconds\":" + json_number(t.seconds) + "}}\n";
    }
    return "first\t" + screen_text(first, utf8) + "\nlast\t" + screen_text(last, utf8) + "\ntotal\t" +
           figure(t.hours) + "\t" + figure(t.minutes) + "\t" + figure(t.seconds) + "\n";
}

std::string extract(timeacct::FileTable& files, const std::string& month, bool json, bool utf8) {
    const std::size_t records = timeacct::extract_monthly_log(files, month);
    const std::string name = timeacct::monthly_log_name(month);
    if (json)
        return json_head(month) + ",\"file\":" + json_string(file_name_text(name, true)) +
               ",\"records\":" + std::to_string(records) + "}\n";
    return "file\t" + file_name_text(name, utf8) + "\nrecords\t" + std::to_string(records) + "\n";
}

std::string listing(timeacct::FileTable& files, const std::string& month, bool json, bool utf8) {
    timeacct::NodeTexts city_names{};
    timeacct::NodeTexts node_codes{};
    timeacct::load_node_table(city_names, node_codes);
    const timeacct::NodeIndex nodes(node_codes);
    timeacct::NodeTimes times;
    timeacct::read_monthly_log(files, timeacct::monthly_log_name(month), nodes, times);

    std::string out = json ? json_head(month) + ",\"nodes\":[" : "";
    for (std::size_t k = 1; k <= timeacct::kNodes; ++k) {
        const timeacct::TimeTotals& t = times[k];
        if (json) {
            if (k > 1) out += ',';
            out += "{\"city\":" + json_pc_text(city_names[k]) + ",\"code\":" + json_pc_text(node_codes[k]) +
                   ",\"hours\":" + json_number(t.hours) + ",\"minutes\":" + json_number(t.minutes) + "}";
        } else {
            out += screen_text(city_names[k], utf8) + "\t" + screen_text(node_codes[k], utf8) + "\t" +
                   figure(t.hours) + "\t" + figure(t.minutes) + "\n";
        }
    }
    if (json) out += "]}\n";
    return out;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            if (done == 0) errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

}  // namespace

std::string_view operation_of(Script script) {
    switch (script) {
        case Script::Report:
            return kReportName;
        case Script::Extract:
            return kExtractionName;
        case Script::Listing:
            break;
    }
    return kListingName;
}

ScriptResult run_script(const ScriptRequest& request, bool utf8) {
    const std::string_view operation = operation_of(request.script);
    timeacct::FileTable files(utf8 ? timeacct::NameEncoding::Utf8 : timeacct::NameEncoding::Bytes);
    try {
        switch (request.script) {
            case Script::Report:
                return {0, report(files, request.month, request.json, utf8), ""};
            case Script::Extract:
                return {0, extract(files, request.month, request.json, utf8), ""};
            case Script::Listing:
                break;
        }
        return {0, listing(files, request.month, request.json, utf8), ""};
    } catch (const Failure& failure) {
        return {1, "", failure_line(operation, failure)};
    } catch (const std::bad_alloc&) {
        return {1, "", failure_line(operation, "", "out of memory")};
    } catch (const std::exception& unexpected) {
        // What no failure of the work is (a thread that cannot be made
        // ready): the same status as the full-screen program gives it.
        return {70, "", failure_line(operation, "", unexpected.what())};
    }
}

int give_script_result(const ScriptResult& result, std::string_view operation, int output_fd, int error_fd) {
    int status = result.status;
    if (!write_all(output_fd, result.output)) {
        const int error = errno;
        status = 1;
        (void)write_all(error_fd, failure_line(operation, "standard output", std::strerror(error)));
    }
    (void)write_all(error_fd, result.error);
    return status;
}

}  // namespace tollog::shell
