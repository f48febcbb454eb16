#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "support/call_log_text.hpp"
#include "support/case_name.hpp"
#include "support/menu_session.hpp"
#include "support/scratch_directory.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_keyboard.hpp"

namespace tollog::testing {
namespace {

// Rows 13, 15 and 17 from the start of their labels to the right border's
// inner edge: the label, the figure, and blanks to the end of the box.
constexpr int kFirst = 27;
constexpr int kLast = 68;

std::string padded(std::string_view text) {
    std::string row(text);
    row.resize(static_cast<std::size_t>(kLast - kFirst + 1), ' ');
    return row;
}

// The date labels end in column 50, where the figure begins: a figure
// shown replaces their last dot.
std::string date_row(std::string_view label, std::string_view figure) {
    if (figure.empty()) return padded(label);
    return padded(std::string(label.substr(0, label.size() - 1)) + std::string(figure));
}
std::string first_date_row(std::string_view figure) { return date_row("The first date was......", figure); }
std::string last_date_row(std::string_view figure) { return date_row("The last date was.......", figure); }
// The totals text begins in column 46, right after its label.
std::string totals_row(std::string_view figure) {
    return padded("Total time...Hours:" + std::string(figure));
}

// The prompt that ends the operation on its box's bottom row.
bool shows_success_prompt(const MenuSession& s) { return shows_key_wait_prompt(s, 21); }

// Chooses item 1, types the month and Enter, and runs until the program
// waits for the next key. When a call log is given it is written to the
// temporary current directory first and must be unchanged afterwards.
struct ReportRun {
    explicit ReportRun(std::optional<std::string> call_log, std::string_view typed) {
        if (call_log) directory.write_file("TOLLOG.TIM", *call_log);
        session.keys().type(key::f(1));
        session.keys().type_each(typed);
        session.keys().type(key::enter);
        session.run();
        if (call_log) {
            EXPECT_EQ(directory.read_file("TOLLOG.TIM"), *call_log);
        }
    }

    ScratchDirectory directory;
    MenuSession session;
};

struct ReportCase {
    const char* name;
    std::string call_log;
    std::string typed;
    std::string first;  // the figures as shown; empty when none is shown
    std::string last;
    std::string totals;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class MonthlyTotalReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(MonthlyTotalReport, ShowsTotalsAndDatesThenThePrompt) {
    const ReportCase& c = GetParam();
    ReportRun run(c.call_log, c.typed);
    const MenuSession& s = run.session;
    SCOPED_TRACE(picture(s.screen()));

    EXPECT_EQ(s.text(8, 31, 54), "Wirestride Time Recorder");
    EXPECT_EQ(s.text(9, 31, 54), std::string(24, '-'));
    EXPECT_EQ(s.text(11, 27, 49), "What month (01..12)....");
    EXPECT_EQ(s.text(11, 50, 52 + static_cast<int>(c.typed.size())), "? " + c.typed + " ");
    EXPECT_EQ(s.text(13, kFirst, kLast), first_date_row(c.first));
    EXPECT_EQ(s.text(15, kFirst, kLast), last_date_row(c.last));
    EXPECT_EQ(s.text(17, kFirst, kLast), totals_row(c.totals));
    EXPECT_TRUE(shows_success_prompt(s));
}

const ReportCase kReportCases[] = {
    {"NormalMonth",
     crlf_lines({"2/27/87 20:05 Dial MABOS", "D MABOS 00:00:41:07 Disconnect", "3/07/87 21:14 Dial CAPAL",
                 "CONNECT 1200", "LOGON OK", "MAIL 3", "D CAPAL 00:01:02:03 Disconnect",
                 "D stray line between records 00:09:09:09", "3/02/87 19:40 Dial CAPAL", "CONNECT 1200",
                 "D CAPAL 00:00:48:59 Disconnect", "4/01/87 20:20 Dial DCWAS",
                 "D DCWAS 00:00:15:00 Disconnect", "3/30/87 21:45 Dial CAPAL",
                 "D CAPAL 00:00:20:40 Disconnect", "3/11/87 08:15 Dial ILCHI",
                 "D ILCHI 00:00:00:00 Disconnect"}),
     "03", "3-02", "3-30", " 2 Min: 11 Sec: 42"},
    {"SecondsCarryIntoAMinute", crlf_lines({"3/05/87 x", "D X 00:00:00:40", "3/06/87 x", "D X 00:00:00:30"}),
     "3", "3-05", "3-06", " 0 Min: 1 Sec: 10"},
    // The totals text shrinks from 18 to 17 characters: column 63 is blank.
    {"ShorterTotalsTextBlanksTheRest",
     crlf_lines({"3/01/87 x", "D X 00:01:59:50", "3/02/87 x", "D X 00:00:00:20"}), "3", "3-01", "3-02",
     " 2 Min: 0 Sec: 10"},
    // The first date starts unset, so no call on day 30 is shown.
    {"EveryCallOnDay31", crlf_lines({"3/31/87 x", "D X 00:00:10:00", "3/31/87 y", "D Y 00:00:05:00"}), "3",
     "3-31", "3-31", " 0 Min: 15 Sec: 0"},
    {"SingleRecordOnDay07", crlf_lines({"3/07/87 x", "D X 00:00:01:02"}), "03", "3-07", "3-07",
     " 0 Min: 1 Sec: 2"},
    // "3/" has no day text; it is smaller than any other and replaces 15,
    // whose cells are blanked.
    {"EmptyDayTextBecomesTheFirstDate", crlf_lines({"3/15/87 x", "D X 00:00:01:00", "3/", "D X 00:00:01:00"}),
     "3", "3-", "3-15", " 0 Min: 2 Sec: 0"},
    // "9" is greater than "10" by its first character.
    {"OneCharacterDayText", crlf_lines({"3/10/87 x", "D X 00:00:01:00", "3/9", "D X 00:00:01:00"}), "3",
     "3-10", "3-9", " 0 Min: 2 Sec: 0"},
    // A day text comes after the one it begins with, either way round.
    {"DayTextAfterItsFirstCharacter",
     crlf_lines({"3/1", "D X 00:00:01:00", "3/10/87 x", "D X 00:00:01:00", "3/1", "D X 00:00:01:00"}), "3",
     "3-1", "3-10", " 0 Min: 3 Sec: 0"},
    {"NothingMatchesShowsLabelsOnly",
     crlf_lines({"3/10/87 x", "D X 00:00:01:00", "4/11/87 x", "D X 00:00:01:00"}), "05", "", "", ""},
    {"MonthOneLeavesMonthsTenToTwelve",
     crlf_lines({"10/03/87 x", "D X 00:01:00:00", "11/04/87 x", "D X 00:02:00:00", "12/25/87 x",
                 "D X 00:03:00:00", "1/05/88 x", "D X 00:00:07:00"}),
     "01", "1-05", "1-05", " 0 Min: 7 Sec: 0"},
    {"MonthTwelve",
     crlf_lines(
         {"1/05/88 x", "D X 00:00:07:00", "12/25/87 x", "D X 00:03:00:00", "12/24/87 x", "D X 00:00:00:01"}),
     "12", "12-24", "12-25", " 3 Min: 0 Sec: 1"},
    {"MoreThan99Hours", crlf_lines({"3/01/87 x", "D X 00:60:00:00", "3/02/87 x", "D X 00:45:30:00"}), "3",
     "3-01", "3-02", " 105 Min: 30 Sec: 0"},
    // The dates show the match text, not the month as typed.
    {"DatesShowTheMatchText", crlf_lines({"5/12/87 x", "D X 00:00:00:09"}), "05", "5-12", "5-12",
     " 0 Min: 0 Sec: 9"},
    // Every line is a date line; the day text is characters 2 and 3.
    {"EmptyMonthText",
     crlf_lines({"3/02/87 x", "CONNECT 1200", "D X 00:00:01:00", "4/15/87 y", "D Y 00:00:02:00"}), "", "-/0",
     "-/1", " 0 Min: 3 Sec: 0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MonthlyTotalReport, ::testing::ValuesIn(kReportCases), CaseName{});

TEST(MonthlyTotalReportScreen, FiguresStandInBlueOnWhite) {
    ReportRun run(crlf_lines({"3/07/87 x", "D X 00:00:01:02"}), "3");
    const terminal::Frame& screen = run.session.screen();
    for (int column : {46, 61}) EXPECT_EQ(attribute(screen, 17, column), attribute_of(1, 15)) << column;
    for (int row : {13, 15}) EXPECT_EQ(attribute(screen, row, 53), attribute_of(1, 15)) << row;
    EXPECT_EQ(attribute(screen, 21, 27), attribute_of(31, 4));
}

// A refused entry: "Redo from start" just left of the box, the entry asked
// for again on the next row, and the report goes on with it.
TEST(MonthlyTotalReportScreen, RedoFromStartThenTheAcceptedMonth) {
    ReportRun run(crlf_lines({"3/07/87 x", "D X 00:00:01:02"}), "1,2\r03");
    const MenuSession& s = run.session;
    SCOPED_TRACE(picture(s.screen()));
    EXPECT_EQ(s.text(13, 1, 15), "Redo from start");
    EXPECT_EQ(s.text(14, 1, 4), "? 03");
    EXPECT_EQ(s.text(13, kFirst, kLast), first_date_row("3-07"));
    EXPECT_EQ(s.text(17, kFirst, kLast), totals_row(" 0 Min: 1 Sec: 2"));
    EXPECT_TRUE(shows_success_prompt(s));
}

TEST(MonthlyTotalReportScreen, AKeyAtThePromptReturnsToTheMenu) {
    ScratchDirectory directory;
    directory.write_file("TOLLOG.TIM", crlf_lines({"3/07/87 x", "D X 00:00:01:02"}));
    MenuSession s;
    s.keys().type(key::f(1));
    s.keys().type_each("3\rx");
    s.keys().type(key::f(4));
    EXPECT_TRUE(s.run());
    EXPECT_EQ(s.text(6, 31, 54), "Wirestride Time Recorder");
}

// The second record's totals text is the longest: its last cell stays
// blank in the figures' colours after the third record's shorter text, and
// the cell after it, never written, keeps the box's colours.
TEST(MonthlyTotalReportScreen, ACellOnceUsedByTheTotalsStaysBlankInTheirColours) {
    ReportRun run(crlf_lines({"3/01/87 x", "D X 00:00:00:05", "3/02/87 x", "D X 00:00:10:10", "3/03/87 x",
                              "D X 00:00:50:00"}),
                  "3");
    const MenuSession& s = run.session;
    SCOPED_TRACE(picture(s.screen()));
    EXPECT_EQ(s.text(17, kFirst, kLast), totals_row(" 1 Min: 0 Sec: 15"));
    EXPECT_EQ(attribute(s.screen(), 17, 63), attribute_of(1, 15));
    EXPECT_EQ(attribute(s.screen(), 17, 64), attribute_of(15, 6));
}

// A month text so long that the last date text wraps over the totals row:
// every refresh prints the totals first and the dates after them, so the
// end of the date text covers the start of the totals after each record,
// not only after the first.
TEST(MonthlyTotalReportScreen, ALongDateTextCoversTheTotalsOnEveryRefresh) {
    const std::string month(130, 'A');
    ReportRun run(crlf_lines({month + "/05/87 x", "D X 00:00:01:00", month + "/05/87 y", "D Y 00:00:01:00"}),
                  month);
    const MenuSession& s = run.session;
    SCOPED_TRACE(picture(s.screen()));
    EXPECT_EQ(s.text(17, 1, 61), std::string(50, 'A') + "-05" + "2 Sec: 0");
    EXPECT_TRUE(shows_success_prompt(s));
}

// A figure text that did not fit its row went to column 1 of the next row;
// once a shorter text is shown, the cells the earlier one used there are
// blanks, and the figure's row holds the new text alone.
struct WrappedFigureCase {
    const char* name;
    std::string call_log;
    std::string typed;
    int row;  // the figure's row, from column 27 to 80
    std::string figure_row;
    int next_row;  // the row below, from column 1
    int blanked;   // columns 1..blanked of it
};

void PrintTo(const WrappedFigureCase& c, std::ostream* os) { *os << c.name; }

class MonthlyTotalReportWrappedFigure : public ::testing::TestWithParam<WrappedFigureCase> {};

TEST_P(MonthlyTotalReportWrappedFigure, ItsCellsOnTheNextRowBecomeBlanks) {
    const WrappedFigureCase& c = GetParam();
    ReportRun run(c.call_log, c.typed);
    const MenuSession& s = run.session;
    SCOPED_TRACE(picture(s.screen()));
    EXPECT_EQ(s.text(c.row, kFirst, 80), c.figure_row);
    EXPECT_EQ(s.text(c.next_row, 1, c.blanked), std::string(static_cast<std::size_t>(c.blanked), ' '));
    EXPECT_TRUE(shows_success_prompt(s));
}

std::string to_column_80(std::string text) {
    text.resize(80 - kFirst + 1, ' ');
    return text;
}

const std::string kLongMonth(29, 'A');

const WrappedFigureCase kWrappedFigureCases[] = {
    // Fractions make the totals text longer than the 35 cells from column
    // 46; a text of 35 reached column 80 before.
    {"TotalsText",
     crlf_lines({"3/01/87 x", "D GAATL 00:00:59:59", "3/01/87 x", "D GAATL 00:00:.1:.1", "3/01/87 x",
                 "D GAATL 00:.9:.9:.9", "3/01/87 x", "D GAATL 00:00:59:59"}),
     "3", 17, to_column_80("Total time...Hours: 2.9 Min: 0 Sec: 59"), 18, 67},
    // The first date text, 32 characters, has room for 31 from column 50;
    // an empty day text makes it 30.
    {"DateTextOfALongMonth",
     crlf_lines({kLongMonth + "/05/87 x", "D X 00:00:01:00", kLongMonth + "/", "D Y 00:00:01:00"}),
     kLongMonth, 13, to_column_80("The first date was....." + kLongMonth + "-"), 14, 67},
};

INSTANTIATE_TEST_SUITE_P(Cases, MonthlyTotalReportWrappedFigure, ::testing::ValuesIn(kWrappedFigureCases),
                         CaseName{});

struct FailureCase {
    const char* name;
    std::optional<std::string> call_log;
    std::string first;
    std::string last;
    std::string totals;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class MonthlyTotalReportFailure : public ::testing::TestWithParam<FailureCase> {};

// The report shows what it had shown when the failure came, then the error
// notice over its screen, never its own prompt.
TEST_P(MonthlyTotalReportFailure, KeepsTheScreenUnderTheNotice) {
    const FailureCase& c = GetParam();
    ReportRun run(c.call_log, "03");
    const MenuSession& s = run.session;
    SCOPED_TRACE(picture(s.screen()));
    EXPECT_TRUE(shows_error_notice(s));
    EXPECT_FALSE(shows_success_prompt(s));
    EXPECT_EQ(s.text(11, 27, 53), "What month (01..12)....? 03");
    EXPECT_EQ(s.text(13, kFirst, kLast), first_date_row(c.first));
    EXPECT_EQ(s.text(15, kFirst, kLast), last_date_row(c.last));
    EXPECT_EQ(s.text(17, kFirst, kLast), totals_row(c.totals));
}

const FailureCase kFailureCases[] = {
    {"MissingCallLog", std::nullopt, "", "", ""},
    // The broken record on day 01 counts for nothing, not even its date.
    {"LastRecordWithoutDisconnectLine",
     crlf_lines(
         {"3/12/87 x", "D X 00:00:10:00", "3/02/87 y", "D Y 00:01:00:05", "3/01/87 z", "CONNECT 1200"}),
     "3-02", "3-12", " 1 Min: 10 Sec: 5"},
    {"OnlyADateLine", crlf_lines({"3/12/87 x"}), "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, MonthlyTotalReportFailure, ::testing::ValuesIn(kFailureCases), CaseName{});

}  // namespace
}  // namespace tollog::testing
