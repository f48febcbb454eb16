// The monthly total report and the monthly log extraction, run through the
// real operations on an arbitrary call log in a scratch directory, held
// against the plain reading's records of the same bytes
// (tests/support/plain_reading.hpp):
// - the extraction writes exactly the month's date and disconnect lines,
//   whole lines of the input, each with CR LF, and fails (input past end)
//   exactly when the last record has no disconnect line, keeping what it
//   wrote before;
// - the report shows the totals and dates of the last complete record, and
//   its seconds and minutes stay in 0..59 whenever every record's are
//   whole numbers in 0..59;
// - the call log is left byte for byte.
// The first input byte chooses the month typed, the second the read
// buffer's size and search width (small buffers put refills inside lines and
// records); the rest is the call log.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "fuzz_support.hpp"
#include "screenkit/console.hpp"
#include "screenkit/number_text.hpp"
#include "support/plain_reading.hpp"
#include "support/scripted_keyboard.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/monthly_log_extraction.hpp"
#include "timeacct/monthly_total_report.hpp"
#include "timeacct/record_rules.hpp"

using tollog::Failure;
using tollog::FailureCode;
using tollog::fuzz::cells;
using tollog::fuzz::visible;
namespace ta = tollog::timeacct;

namespace {

// Month texts as typed, and the match text each gives.
struct Month {
    std::string_view typed;
    std::string_view match;
};
constexpr std::array<Month, 12> kMonths{{
    {"03", "3"},
    {"3", "3"},
    {"1", "1"},
    {"01", "1"},
    {"10", "10"},
    {"12", "12"},
    {"", ""},
    {"0", "0"},
    {"00", "0"},
    {"012", "2"},
    {"D", "D"},
    {"3/", "3/"},
}};

using tollog::testing::PlainRecord;
using tollog::testing::PlainRecords;

// One operation with the month typed and a key for the final prompt.
// Files a failed operation left open are closed as the failure trap closes
// them.
class Session {
public:
    Session(std::string_view month, ta::FileTable::ReadOptions options) : files_(options) {
        keys_.type_each(month);
        keys_.type("\r");
        keys_.type("x");
    }

    // The failure's code if the operation failed.
    template <class Operation>
    std::optional<FailureCode> run(Operation operation) {
        std::optional<FailureCode> failed;
        try {
            operation(console_, files_);
        } catch (const Failure& failure) {
            failed = failure.code();
        } catch (const tollog::testing::ScriptExhausted&) {
            tollog::fuzz::fail("the keys ran out before the prompt");
        }
        files_.close_all_quietly();
        return failed;
    }

    const tollog::terminal::Frame& screen() const { return console_.frame(); }

private:
    tollog::testing::NullSink sink_;
    tollog::testing::ScriptedKeyboard keys_;
    tollog::screenkit::Console console_{sink_, keys_};
    ta::FileTable files_;
};

void check_extraction(const Month& month, ta::FileTable::ReadOptions options, std::string_view call_log,
                      const PlainRecords& scan) {
    const std::string log_name = "TOLLOG" + std::string(month.typed) + ".LOG";
    const std::optional<FailureCode> failed = Session(month.typed, options).run(ta::monthly_log_extraction);
    if (month.typed.find('/') != std::string_view::npos) {
        FUZZ_CHECK(failed == FailureCode::BadFileName, "a name with / was not refused");
        return;
    }
    if (scan.cut_off)
        FUZZ_CHECK(failed == FailureCode::InputPastEnd,
                   "a broken last record did not fail: " + visible(call_log));
    else
        FUZZ_CHECK(!failed, "the extraction failed on " + visible(call_log));
    const std::string written = tollog::fuzz::read_file(log_name);
    FUZZ_CHECK(written == tollog::testing::plain_monthly_log(scan),
               "wrote \"" + visible(written) + "\" from " + visible(call_log));
}

struct Expected {
    ta::TimeTotals totals;
    std::string first;
    std::string last;
    bool every_record_within_0_59 = true;
    bool printable_days = true;
};

Expected expected_report(const PlainRecords& scan, std::string_view match) {
    Expected e;
    std::optional<std::string> first;
    for (const PlainRecord& r : scan.records) {
        const std::string day = r.date_line.substr(std::min(r.date_line.size(), match.size() + 1), 2);
        if (!first || day < *first) first = day;
        if (day > e.last) e.last = day;
        e.printable_days = e.printable_days && std::all_of(day.begin(), day.end(), [](char c) {
                               return static_cast<unsigned char>(c) >= 32;
                           });
        const ta::ElapsedTime t = ta::elapsed_time(r.disconnect_line);
        // The counters are whole numbers; a fraction (".5" is a field of two
        // characters) lets the one subtraction of 60 go below 0, as the
        // carry rule is written.
        const auto whole_within_0_59 = [](float v) { return v >= 0 && v <= 59 && std::floor(v) == v; };
        if (!whole_within_0_59(t.minutes) || !whole_within_0_59(t.seconds))
            e.every_record_within_0_59 = false;
        ta::add_to_totals(e.totals, t);
    }
    e.first = std::string(match) + "-" + first.value_or("");
    e.last = std::string(match) + "-" + e.last;
    return e;
}

void check_report(const Month& month, ta::FileTable::ReadOptions options, std::string_view call_log,
                  const PlainRecords& scan) {
    Session session(month.typed, options);
    const std::optional<FailureCode> failed = session.run(ta::monthly_total_report);
    if (scan.cut_off)
        FUZZ_CHECK(failed == FailureCode::InputPastEnd,
                   "a broken last record did not fail: " + visible(call_log));
    else
        FUZZ_CHECK(!failed, "the report failed on " + visible(call_log));
    if (scan.records.empty()) return;

    const Expected e = expected_report(scan, month.match);
    if (e.every_record_within_0_59) {
        FUZZ_CHECK(e.totals.seconds >= 0 && e.totals.seconds <= 59 && e.totals.minutes >= 0 &&
                       e.totals.minutes <= 59,
                   "totals out of 0..59 on " + visible(call_log));
    }
    // Day texts with control codes move the cursor when printed, and long
    // totals wrap to the next row: the screen is compared where it is plain.
    if (!e.printable_days) return;
    const std::string totals = tollog::screenkit::number_text(e.totals.hours) +
                               " Min:" + tollog::screenkit::number_text(e.totals.minutes) +
                               " Sec:" + tollog::screenkit::number_text(e.totals.seconds);
    const auto& frame = session.screen();
    if (totals.size() <= 35)
        FUZZ_CHECK(cells(frame, 17, 46, totals.size()) == totals,
                   "totals \"" + visible(cells(frame, 17, 46, totals.size())) + "\", expected \"" + totals +
                       "\" on " + visible(call_log));
    FUZZ_CHECK(cells(frame, 13, 50, e.first.size() + 1) == e.first + " ",
               "first date \"" + visible(cells(frame, 13, 50, e.first.size() + 1)) + "\", expected \"" +
                   e.first + "\" on " + visible(call_log));
    FUZZ_CHECK(cells(frame, 15, 50, e.last.size() + 1) == e.last + " ",
               "last date \"" + visible(cells(frame, 15, 50, e.last.size() + 1)) + "\", expected \"" +
                   e.last + "\" on " + visible(call_log));
    if (e.every_record_within_0_59) {
        // The figures as the screen shows them, read back.
        const std::string shown = cells(frame, 17, 46, 35);
        const std::size_t min = shown.find(" Min:");
        const std::size_t sec = shown.find(" Sec:");
        FUZZ_CHECK(min != std::string::npos && sec != std::string::npos, "no totals shown: " + shown);
        const float minutes = std::strtof(shown.c_str() + min + 5, nullptr);
        const float seconds = std::strtof(shown.c_str() + sec + 5, nullptr);
        FUZZ_CHECK(minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59,
                   "shown out of 0..59: " + shown);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tollog::fuzz::enter_work_directory();
    tollog::fuzz::empty_work_directory();
    tollog::fuzz::Input input(data, size);
    const Month& month = kMonths[input.byte() % kMonths.size()];
    const ta::FileTable::ReadOptions options = tollog::fuzz::read_options(input.byte());
    const std::string_view call_log = input.rest();
    tollog::fuzz::write_file(std::string(ta::kCallLogName), call_log);

    const PlainRecords scan = tollog::testing::plain_call_records(call_log, month.match);
    check_extraction(month, options, call_log, scan);
    check_report(month, options, call_log, scan);

    FUZZ_CHECK(tollog::fuzz::read_file(std::string(ta::kCallLogName)) == call_log, "the call log changed");
    return 0;
}
