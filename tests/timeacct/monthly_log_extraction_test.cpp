#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/call_log_text.hpp"
#include "support/case_name.hpp"
#include "support/file_size_limit.hpp"
#include "support/menu_session.hpp"
#include "support/scratch_directory.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_keyboard.hpp"
#include "terminal/process/program_exit.hpp"
#include "terminal/process/signal_watch.hpp"

namespace tollog::testing {
namespace {

namespace fs = std::filesystem;

// The prompt that ends the operation on its box's bottom row.
bool shows_success_prompt(const MenuSession& s) { return shows_key_wait_prompt(s, 21); }

// The names sorted, one per line, as the directory lists them.
std::string listing_of(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    return text;
}

// Chooses item 2, types the month and Enter, and runs until the program
// waits for the next key; the call log must be unchanged afterwards.
void run_extraction(const ScratchDirectory& directory, MenuSession& session,
                    const std::optional<std::string>& call_log, std::string_view typed) {
    session.keys().type(key::f(2));
    session.keys().type_each(typed);
    session.keys().type(key::enter);
    session.run();
    if (call_log) {
        EXPECT_EQ(directory.read_file("TOLLOG.TIM"), *call_log);
    }
}

const std::string kMarchAndOthers = crlf_lines({
    "2/27/87 20:05 Dial MABOS",
    "CONNECT 1200",
    "D MABOS 00:00:41:07 Disconnect",
    "3/02/87 19:40 Dial CAPAL",
    "CONNECT 1200",
    "LOGON OK",
    "MAIL 3",
    "FILES 12",
    "D CAPAL 00:01:02:03 Disconnect",
    "D stray line between records",
    "30/02/87 not a date line of month 3",
    "3/07/87 23:02 Dial NYNYO  ",
    "NO CARRIER",
    "",
    "CONNECT 2400",
    "d lower case is no disconnect line",
    "D NYNYO 00:00:12:30 Disconnect \x82\xb3\t",
    "4/01/87 20:20 Dial DCWAS",
    "D DCWAS 00:00:15:00 Disconnect",
});
const std::string kMarchExtract = crlf_lines({
    "3/02/87 19:40 Dial CAPAL",
    "D CAPAL 00:01:02:03 Disconnect",
    "3/07/87 23:02 Dial NYNYO  ",
    "D NYNYO 00:00:12:30 Disconnect \x82\xb3\t",
});

struct ExtractionCase {
    const char* name;
    std::string call_log;
    std::string typed;
    std::optional<std::string> earlier;  // a monthly log of that name made before
    std::string file_name;
    std::string expected;
};

void PrintTo(const ExtractionCase& c, std::ostream* os) { *os << c.name; }

class MonthlyLogExtraction : public ::testing::TestWithParam<ExtractionCase> {};

TEST_P(MonthlyLogExtraction, WritesTheDateAndDisconnectLineOfEachRecord) {
    const ExtractionCase& c = GetParam();
    ScratchDirectory directory;
    directory.write_file("TOLLOG.TIM", c.call_log);
    if (c.earlier) directory.write_file(c.file_name, *c.earlier);

    MenuSession s;
    run_extraction(directory, s, c.call_log, c.typed);
    SCOPED_TRACE(picture(s.screen()));

    EXPECT_TRUE(shows_success_prompt(s));
    EXPECT_EQ(directory.listing(), listing_of({"TOLLOG.TIM", c.file_name}));
    EXPECT_EQ(directory.read_file(c.file_name), c.expected);
}

const ExtractionCase kExtractionCases[] = {
    {"SeveralFurtherLinesPerRecord", kMarchAndOthers, "03", std::nullopt, "TOLLOG03.LOG", kMarchExtract},
    {"MonthWithoutLeadingZero", kMarchAndOthers, "3", std::nullopt, "TOLLOG3.LOG", kMarchExtract},
    {"MonthOneLeavesMonthsTenToTwelve",
     crlf_lines(
         {"10/03/87 a", "D A 00:01:00:00", "1/05/88 b", "D B 00:00:07:00", "12/25/87 c", "D C 00:03:00:00"}),
     "01", std::nullopt, "TOLLOG01.LOG", crlf_lines({"1/05/88 b", "D B 00:00:07:00"})},
    // Every line opens a record, which ends at the next disconnect line.
    {"EmptyMonthText",
     crlf_lines({"3/02/87 a", "CONNECT", "D A 00:00:01:00", "D B 00:00:02:00", "x", "y", "D C"}), "",
     std::nullopt, "TOLLOG.LOG", crlf_lines({"3/02/87 a", "D A 00:00:01:00", "D B 00:00:02:00", "D C"})},
    {"MonthWithoutRecordsEmptiesAnEarlierFile", kMarchAndOthers, "05", "old content\r\n", "TOLLOG05.LOG", ""},
    {"EarlierContentIsReplaced", kMarchAndOthers, "03", std::string(5000, 'z'), "TOLLOG03.LOG",
     kMarchExtract},
    // Lines ended by CR alone and a last line without a line end are
    // written back with CR LF.
    {"OtherLineEndsBecomeCrLf", "3/01/87 a\rCONNECT\rD A 00:00:01:00\r3/02/87 b\r\nD B", "3", std::nullopt,
     "TOLLOG3.LOG", crlf_lines({"3/01/87 a", "D A 00:00:01:00", "3/02/87 b", "D B"})},
};

INSTANTIATE_TEST_SUITE_P(Cases, MonthlyLogExtraction, ::testing::ValuesIn(kExtractionCases), CaseName{});

TEST(MonthlyLogExtractionScreen, AnnouncesTheFileNameAsTyped) {
    ScratchDirectory directory;
    directory.write_file("TOLLOG.TIM", kMarchAndOthers);
    MenuSession s;
    run_extraction(directory, s, kMarchAndOthers, "05");
    SCOPED_TRACE(picture(s.screen()));
    EXPECT_EQ(s.text(8, 31, 50), "Wirestride Time Log ");
    EXPECT_EQ(s.text(9, 31, 52), std::string(21, '-') + " ");
    EXPECT_EQ(s.text(11, 27, 55), "What month (01..12)....? 05  ");
    EXPECT_EQ(s.text(13, 27, 66), "This will make a time-log file with the ");
    EXPECT_EQ(s.text(15, 26, 61), " Name TOLLOG05.LOG on present drive ");
    EXPECT_EQ(attribute(s.screen(), 15, 60), attribute_of(1, 15));
    EXPECT_TRUE(shows_success_prompt(s));
}

TEST(MonthlyLogExtractionRuns, TheSecondRunTakesTheRecordsAddedInBetween) {
    ScratchDirectory directory;
    const std::string first_log = crlf_lines({"3/02/87 a", "CONNECT", "D A 00:00:01:00"});
    const std::string second_log = first_log + crlf_lines({"3/09/87 b", "D B 00:00:02:00"});

    directory.write_file("TOLLOG.TIM", first_log);
    MenuSession first;
    first.keys().type(key::f(2));
    first.keys().type_each("03\rx");
    first.keys().type(key::f(4));
    EXPECT_TRUE(first.run());
    EXPECT_EQ(directory.read_file("TOLLOG03.LOG"), crlf_lines({"3/02/87 a", "D A 00:00:01:00"}));

    directory.write_file("TOLLOG.TIM", second_log);
    MenuSession second;
    run_extraction(directory, second, second_log, "03");
    EXPECT_EQ(directory.read_file("TOLLOG03.LOG"),
              crlf_lines({"3/02/87 a", "D A 00:00:01:00", "3/09/87 b", "D B 00:00:02:00"}));
}

struct FailureCase {
    const char* name;
    std::optional<std::string> call_log;
    std::optional<std::string> earlier;   // TOLLOG03.LOG before the run
    std::optional<std::string> expected;  // TOLLOG03.LOG after the run; none: no such file
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class MonthlyLogExtractionFailure : public ::testing::TestWithParam<FailureCase> {};

// The error notice over the operation's screen, never its own prompt, and
// the monthly log as the failure left it.
TEST_P(MonthlyLogExtractionFailure, EndsInTheNotice) {
    const FailureCase& c = GetParam();
    ScratchDirectory directory;
    if (c.call_log) directory.write_file("TOLLOG.TIM", *c.call_log);
    if (c.earlier) directory.write_file("TOLLOG03.LOG", *c.earlier);

    MenuSession s;
    run_extraction(directory, s, c.call_log, "03");
    SCOPED_TRACE(picture(s.screen()));

    EXPECT_TRUE(shows_error_notice(s));
    EXPECT_FALSE(shows_success_prompt(s));
    EXPECT_EQ(s.text(15, 27, 60), "Name TOLLOG03.LOG on present drive");
    s.close_files();
    if (c.expected) {
        EXPECT_EQ(directory.read_file("TOLLOG03.LOG"), *c.expected);
    } else {
        EXPECT_FALSE(directory.exists("TOLLOG03.LOG"));
    }
}

const FailureCase kFailureCases[] = {
    {"MissingCallLogCreatesNothing", std::nullopt, std::nullopt, std::nullopt},
    {"MissingCallLogLeavesAnEarlierLog", std::nullopt, "3/01/87 old\r\nD OLD\r\n\x1a",
     "3/01/87 old\r\nD OLD\r\n\x1a"},
    // The copied records and the date line of the broken one stay.
    {"LastRecordWithoutDisconnectLine",
     crlf_lines({"3/02/87 a", "D A 00:00:01:00", "4/01/87 b", "D B", "3/05/87 c", "CONNECT", "NO CARRIER"}),
     "earlier", crlf_lines({"3/02/87 a", "D A 00:00:01:00", "3/05/87 c"})},
};

INSTANTIATE_TEST_SUITE_P(Cases, MonthlyLogExtractionFailure, ::testing::ValuesIn(kFailureCases), CaseName{});

// A write error surfaces before the prompt could suggest that the monthly
// log was made: on a small log at the close, on a large one while copying.
// The earlier monthly log stays as it was, and no temporary file is left.
TEST(MonthlyLogExtractionFailures, FullDiskShowsTheNoticeAndKeepsTheEarlierLog) {
    std::string large;
    for (int i = 0; i < 20000; ++i) large += crlf_lines({"3/02/87 19:40 Dial CAPAL", "D CAPAL 00:01:02:03"});
    const std::string small = crlf_lines({"3/02/87 a", "D A 00:00:01:00"});
    for (const auto& [call_log, limit] :
         {std::pair{small, std::size_t{10}}, std::pair{large, std::size_t{100'000}}}) {
        SCOPED_TRACE(call_log.size());
        ScratchDirectory directory;
        directory.write_file("TOLLOG.TIM", call_log);
        directory.write_file("TOLLOG03.LOG", "earlier\r\n");

        MenuSession s;
        {
            const FileSizeLimit full(limit);
            run_extraction(directory, s, call_log, "03");
        }
        EXPECT_TRUE(shows_error_notice(s));
        EXPECT_FALSE(shows_success_prompt(s));
        s.close_files();
        EXPECT_EQ(directory.read_file("TOLLOG03.LOG"), "earlier\r\n");
        EXPECT_EQ(directory.listing(), listing_of({"TOLLOG.TIM", "TOLLOG03.LOG"}));
    }
}

// A terminating signal during the extraction ends the program before the
// new monthly log is put in place: the earlier one stays as it was.
TEST(MonthlyLogExtractionFailures, ATerminatingSignalKeepsTheEarlierLog) {
    ScratchDirectory directory;
    std::string call_log;
    for (int i = 0; i < 20000; ++i)
        call_log += crlf_lines({"3/02/87 19:40 Dial CAPAL", "D CAPAL 00:01:02:03"});
    directory.write_file("TOLLOG.TIM", call_log);
    directory.write_file("TOLLOG03.LOG", "earlier\r\n");
    std::optional<int> status;
    {
        MenuSession s;
        const terminal::SignalWatch watch;
        ::raise(SIGTERM);
        try {
            run_extraction(directory, s, call_log, "03");
        } catch (const terminal::ProgramExit& exit) {
            status = exit.status();
        }
    }
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(directory.read_file("TOLLOG03.LOG"), "earlier\r\n");
    EXPECT_EQ(directory.listing(), listing_of({"TOLLOG.TIM", "TOLLOG03.LOG"}));
}

// A monthly log name that is a link, to the call log or elsewhere, gets a
// monthly log of its own; the file linked to is left byte for byte.
TEST(MonthlyLogExtractionLinks, ALinkAtTheNameIsReplaced) {
    const std::string call_log = crlf_lines({"3/02/87 a", "CONNECT", "D A 00:00:01:00"});
    const std::string extract = crlf_lines({"3/02/87 a", "D A 00:00:01:00"});
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        ScratchDirectory directory;
        directory.write_file("TOLLOG.TIM", call_log);
        if (hard)
            fs::create_hard_link("TOLLOG.TIM", directory.path() / "TOLLOG03.LOG");
        else
            fs::create_symlink("TOLLOG.TIM", directory.path() / "TOLLOG03.LOG");
        MenuSession s;
        run_extraction(directory, s, call_log, "03");
        EXPECT_TRUE(shows_success_prompt(s));
        EXPECT_EQ(directory.read_file("TOLLOG03.LOG"), extract);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(directory.path() / "TOLLOG03.LOG")));
        EXPECT_EQ(directory.listing(), listing_of({"TOLLOG.TIM", "TOLLOG03.LOG"}));
    }
}

// A "/" in the month text would put the monthly log elsewhere: the name is
// refused before anything is created.
TEST(MonthlyLogExtractionFailures, SlashInTheMonthTextIsABadFileName) {
    ScratchDirectory directory;
    const std::string call_log = crlf_lines({"3/02/87 a", "D A 00:00:01:00"});
    directory.write_file("TOLLOG.TIM", call_log);
    fs::create_directory(directory.path() / "TOLLOG3");

    MenuSession s;
    run_extraction(directory, s, call_log, "3/x");
    EXPECT_TRUE(shows_error_notice(s));
    EXPECT_FALSE(shows_success_prompt(s));
    EXPECT_EQ(directory.listing(), listing_of({"TOLLOG.TIM", "TOLLOG3"}));
    EXPECT_TRUE(fs::is_empty(directory.path() / "TOLLOG3"));
}

}  // namespace
}  // namespace tollog::testing
