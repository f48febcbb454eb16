/*
 * Runs the report, extract and listing commands through run_script and compares status, output and
 * error text with fixed texts and with what the menu's screens show for the same files. The tests
 * that run commands work in a scratch directory, where commands and screens find the call log
 * TOLLOG.TIM and the monthly logs by name, so those files are the state they share. An extraction
 * has to run before the listing of the same month, which reads the log it writes. Further tests
 * pass argument lists to script_request and drive main_menu_loop with scripted keys to see which
 * failure lines it collects.
 */
#include "shell/script_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "shell/main_menu.hpp"
#include "support/call_log_text.hpp"
#include "support/file_size_limit.hpp"
#include "support/menu_session.hpp"
#include "support/scratch_directory.hpp"
#include "support/scripted_keyboard.hpp"
#include "support/test_console.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/node_table.hpp"

namespace tollog::testing {
namespace {

using shell::Script;
using shell::ScriptRequest;
using shell::ScriptResult;

ScriptResult run(Script script, std::string month, bool json = false) {
    return shell::run_script(ScriptRequest{script, std::move(month), json}, false);
}

// A separator ends a part, so one at the very end adds no empty part, while empty parts in between
// are kept. 'first' and a tab therefore give one part, which is how the report checks recognise an
// empty date.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1)
        parts.emplace_back(text.substr(from, at - from));
    if (from < text.size()) parts.emplace_back(text.substr(from));
    return parts;
}

// Strips padding at the end but keeps leading spaces, because number_text_of puts a space before a
// figure without a minus sign and the comparisons need it.
std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A figure of a command as the screen's number text writes it.
std::string number_text_of(const std::string& figure) {
    return figure.starts_with('-') ? figure : " " + figure;
}

// A call log as the dialling program writes it, months 1 to 12 mixed,
// with what the rules must cope with now and then: minutes and seconds
// above 59, a fraction, a disconnect line without " 00:", a code that is
// none of the 34, a record cut off at the end.
std::string random_call_log(std::mt19937& random, bool cut_off) {
    timeacct::NodeTexts names{};
    timeacct::NodeTexts codes{};
    timeacct::load_node_table(names, codes);
    // Node numbers run one past kNodes, and that extra value becomes the code XXXXX below. Minutes
    // and seconds share a range up to 70, so some of them carry over. chance has 20 equally likely
    // values, so one value stands for 1 in 20.
    std::uniform_int_distribution<int> month(1, 12), day(1, 31), node(1, timeacct::kNodes + 1), further(0, 3),
        hours(0, 12), minutes(0, 70), chance(0, 19);
    const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string log;
    const int records = std::uniform_int_distribution<int>(0, 60)(random);
    for (int r = 0; r < records; ++r) {
        const int n = node(random);
        const std::string code = n > timeacct::kNodes ? "XXXXX" : codes[static_cast<std::size_t>(n)];
        const int d = day(random);
        // The month has no leading zero and the day skips its padding in 3 of 20 records, so
        // '3/7/87' and '3/07/87' can both occur, and month 03 has to match a plain 3.
        log += std::to_string(month(random)) + "/" + (chance(random) < 3 ? std::to_string(d) : two(d)) +
               "/87 20:05 Dial " + code + "\r\n";
        for (int f = further(random); f > 0; --f) log += "CONNECT 1200\r\n";
        std::string field = two(hours(random)) + ":" + two(minutes(random)) + ":" + two(minutes(random));
        if (chance(random) == 0) field = ".5:.5:.5";
        if (chance(random) == 1)
            log += "D " + code + " " + field + " Disconnect\r\n";  // no " 00:": characters 4 to 11
        else
            log += "D " + code + " 00:" + field + " Disconnect\r\n";
    }
    // Added last so that nothing after it can supply the disconnect line it lacks. Its month is
    // fixed at 3, which lets the caller work out which months must fail.
    if (cut_off) log += "3/31/87 23:59 Dial GAATL\r\nCONNECT 1200\r\n";
    return log;
}

// Item 1, 2 or 3 of the menu with the month typed, up to its final prompt.
MenuSession& run_item(MenuSession& session, int item, std::string_view month) {
    // All keys are queued before run() starts. The month goes in as one key per character; an
    // empty month adds none, so Enter follows the F-key directly.
    session.keys().type(key::f(item));
    session.keys().type_each(month);
    session.keys().type(key::enter);
    session.run();
    return session;
}

// Where the listing shows node k: its row, and the columns of its name
// and of its time text, and the last column its time text may take.
struct NodePlace {
    int row;
    int name;
    int time;
    int time_end;
};
// The screen has three columns that start on row 8, with twelve nodes in each of the first two:
// node 12 is on row 19, node 13 back on row 8 at column 29, and node 25 on row 8 at column 54.
NodePlace place_of(int k) {
    if (k <= 12) return {7 + k, 5, 20, 28};
    if (k <= 24) return {7 + k - 12, 29, 44, 53};
    return {7 + k - 24, 54, 69, 77};
}

// The commands and the screens on the same call logs: every figure equal,
// the same monthly log, and a cut-off record fails both.
TEST(ScriptCommands, AgreeWithTheScreensOnRandomCallLogs) {
    std::mt19937 random(2402);
    for (int round = 0; round < 24; ++round) {
        const bool cut_off = round % 6 == 5;
        const std::string call_log = random_call_log(random, cut_off);
        // '03' and '3' choose the same records but name different files, TOLLOG03.LOG and
        // TOLLOG3.LOG. The empty month takes the records of month 3 too, and its log is
        // TOLLOG.LOG.
        for (const std::string month : {"03", "3", "1", "12", ""}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", month '" + month + "'");
            // The record cut off is one of month 3.
            const bool fails = cut_off && (month == "03" || month == "3" || month.empty());
            ScratchDirectory directory;
            directory.write_file("TOLLOG.TIM", call_log);

            const ScriptResult report = run(Script::Report, month);
            MenuSession report_screen;
            run_item(report_screen, 1, month);
            if (fails) {
                EXPECT_EQ(report.status, 1);
                EXPECT_EQ(report.output, "");
                EXPECT_TRUE(shows_error_notice(report_screen));
            } else {
                ASSERT_EQ(report.status, 0) << report.error;
                const std::vector<std::string> lines = split(report.output, '\n');
                ASSERT_EQ(lines.size(), 3u) << report.output;
                const std::vector<std::string> first = split(lines[0], '\t');
                const std::vector<std::string> last = split(lines[1], '\t');
                const std::vector<std::string> total = split(lines[2], '\t');
                ASSERT_EQ(total.size(), 4u);
                // A month without records leaves the date field empty, and split drops an empty
                // last part, so the line has one part instead of two. The screen shows a dot in
                // that place.
                const bool dated = first.size() == 2;
                EXPECT_EQ(trimmed(report_screen.text(13, 50, 68)), dated ? first[1] : ".");
                EXPECT_EQ(trimmed(report_screen.text(15, 50, 68)), dated ? last[1] : ".");
                // For 2.5 hours, 13 minutes and 18 seconds this is ' 2.5 Min: 13 Sec: 18', 20
                // characters, so the screen is read from column 46 to 45 + 20 = 65.
                const std::string totals = number_text_of(total[1]) + " Min:" + number_text_of(total[2]) +
                                           " Sec:" + number_text_of(total[3]);
                // A long totals text runs over the box's border.
                if (dated)
                    EXPECT_EQ(report_screen.text(17, 46, 45 + static_cast<int>(totals.size())), totals);
                else
                    EXPECT_EQ(trimmed(report_screen.text(17, 46, 68)), "");
            }

            const ScriptResult extract = run(Script::Extract, month);
            const std::string log_name = "TOLLOG" + month + ".LOG";
            // Read now, because item 2 writes a file of the same name next. The comparison after
            // it runs for failing months too, as a cut-off extraction still puts a log in place.
            const std::string extracted = directory.read_file(log_name);
            MenuSession extract_screen;
            run_item(extract_screen, 2, month);
            EXPECT_EQ(directory.read_file(log_name), extracted);
            if (fails) {
                EXPECT_EQ(extract.status, 1);
                EXPECT_TRUE(shows_error_notice(extract_screen));
                // After a cut-off record the log ends in a date line without its disconnect line,
                // so the count of two lines a record no longer holds, and the listing is not
                // compared.
                continue;
            }
            ASSERT_EQ(extract.status, 0) << extract.error;
            // The monthly log keeps the date line and the disconnect line of a record and drops
            // its CONNECT lines, so six lines make three records.
            const std::size_t lines = split(extracted, '\n').size();
            EXPECT_EQ(extract.output, "file\t" + log_name + "\nrecords\t" + std::to_string(lines / 2) + "\n");

            const ScriptResult listing = run(Script::Listing, month);
            ASSERT_EQ(listing.status, 0) << listing.error;
            MenuSession listing_screen;
            run_item(listing_screen, 3, month);
            const std::vector<std::string> nodes = split(listing.output, '\n');
            ASSERT_EQ(nodes.size(), static_cast<std::size_t>(timeacct::kNodes));
            for (int k = 1; k <= timeacct::kNodes; ++k) {
                const std::vector<std::string> node = split(nodes[static_cast<std::size_t>(k - 1)], '\t');
                ASSERT_EQ(node.size(), 4u);
                const NodePlace at = place_of(k);
                EXPECT_EQ(trimmed(listing_screen.text(at.row, at.name, at.name + 13)), node[0]);
                // A time text longer than its room (a fraction) runs under
                // the next column's names on the screen.
                const std::string time = number_text_of(node[2]) + ":" + number_text_of(node[3]);
                // In the first column the room is 28 - 20 + 1 = 9 cells: ' 12: 45' with 7
                // characters is compared, a text of 10 is skipped.
                if (time.size() > static_cast<std::size_t>(at.time_end - at.time + 1)) continue;
                EXPECT_EQ(trimmed(listing_screen.text(at.row, at.time, at.time_end)), time) << node[0];
            }
        }
    }
}

// Each failure: nothing on standard output, one line on standard error
// that names the operation, the file and the reason, status 1.
TEST(ScriptCommands, AFailureIsOneLineOnStandardErrorAndStatus1) {
    struct Case {
        const char* name;
        const char* call_log;  // nullptr: none
        Script script;
        const char* month;
        std::string error;
    };
    const std::string kCutOff =
        crlf_lines({"3/02/87 Dial", "D CAPAL 00:00:10:00", "3/09/87 Dial", "CONNECT"});
    const std::vector<Case> cases = {
        {"missing call log", nullptr, Script::Report, "03",
         "tollog: the monthly total report: TOLLOG.TIM: No such file or directory\n"},
        {"cut off", kCutOff.c_str(), Script::Report, "03",
         "tollog: the monthly total report: TOLLOG.TIM: the last record has no disconnect line\n"},
        {"extraction, missing call log", nullptr, Script::Extract, "03",
         "tollog: the monthly log extraction: TOLLOG.TIM: No such file or directory\n"},
        {"extraction, cut off", kCutOff.c_str(), Script::Extract, "03",
         "tollog: the monthly log extraction: TOLLOG.TIM: the last record has no disconnect line\n"},
        {"extraction, a name with /", "", Script::Extract, "3/",
         "tollog: the monthly log extraction: TOLLOG3/.LOG: not a file name of the current directory\n"},
        {"missing monthly log", "", Script::Listing, "03",
         "tollog: the per-node time listing: TOLLOG03.LOG: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory directory;
        // An empty string still makes a file, so the cases with "" fail over the monthly log's
        // name or absence and not over a missing call log.
        if (c.call_log) directory.write_file("TOLLOG.TIM", c.call_log);
        const ScriptResult result = run(c.script, c.month);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.error, c.error);
    }

    // A monthly log that the disk cannot take: the earlier one stays.
    {
        ScratchDirectory directory;
        directory.write_file("TOLLOG.TIM", crlf_lines({"3/02/87 Dial", "D CAPAL 00:00:10:00"}));
        directory.write_file("TOLLOG03.LOG", "earlier");
        // Set after both files are written, or the limit would hold for the set-up's own writes
        // too.
        const FileSizeLimit full(8);
        const ScriptResult result = run(Script::Extract, "03");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.error, "tollog: the monthly log extraction: TOLLOG03.LOG: File too large\n");
        EXPECT_EQ(directory.read_file("TOLLOG03.LOG"), "earlier");
        EXPECT_EQ(directory.listing(), "TOLLOG.TIM\nTOLLOG03.LOG\n");  // no temporary file left
    }

    // The call log a directory.
    ScratchDirectory directory;
    // On POSIX a directory can be opened for reading and the read then fails, so this reason can
    // come from a later step than that of a missing file.
    std::filesystem::create_directory(directory.path() / "TOLLOG.TIM");
    EXPECT_EQ(run(Script::Report, "03").error,
              "tollog: the monthly total report: TOLLOG.TIM: Is a directory\n");
}

// The cut-off record keeps the extraction's rule: the records before it
// and its date line are put in place, an earlier log is replaced; a
// missing call log leaves the earlier log as it was.
TEST(ScriptCommands, TheExtractionKeepsTheMenuItemsFileRules) {
    ScratchDirectory directory;
    directory.write_file("TOLLOG03.LOG", "earlier");
    EXPECT_EQ(run(Script::Extract, "03").status, 1);
    EXPECT_EQ(directory.read_file("TOLLOG03.LOG"), "earlier");

    directory.write_file(
        "TOLLOG.TIM", crlf_lines({"3/02/87 Dial", "CONNECT", "D CAPAL 00:00:10:00 Disconnect", "4/01/87 Dial",
                                  "D GAATL 00:01:00:00", "3/09/87 Dial", "CONNECT"}));
    // Status 1 again, but this time the earlier log is replaced. The record of month 4 and the
    // CONNECT lines are left out, and the date line of 3/09 is kept although its disconnect line
    // is missing.
    EXPECT_EQ(run(Script::Extract, "03").status, 1);
    EXPECT_EQ(directory.read_file("TOLLOG03.LOG"),
              crlf_lines({"3/02/87 Dial", "D CAPAL 00:00:10:00 Disconnect", "3/09/87 Dial"}));
}

TEST(ScriptCommands, PlainAndJsonFormats) {
    ScratchDirectory directory;
    // Hours add up to 0 + .5 + 1 = 1.5, minutes to 40 + 30 + 2 = 72 and seconds to 30 + 45 + 3 =
    // 78. The seconds carry one minute and the 73 minutes one hour, which gives 2.5, 13 and 18;
    // the half hour stays in the hours. The record of 3/17 stands before that of 3/09, so 'last'
    // is the latest day and not the last record.
    directory.write_file("TOLLOG.TIM",
                         crlf_lines({"3/02/87 Dial", "D CAPAL 00:00:40:30", "3/17/87 Dial",
                                     "D CAPAL 00:.5:30:45", "3/09/87 Dial", "D ILCHI 00:01:02:03"}));
    EXPECT_EQ(run(Script::Report, "03").output, "first\t3-02\nlast\t3-17\ntotal\t2.5\t13\t18\n");
    EXPECT_EQ(run(Script::Report, "03", true).output,
              "{\"format\":1,\"month\":\"03\",\"first\":\"3-02\",\"last\":\"3-17\",\"total\":{\"hours\":2.5,"
              "\"minutes\":13,\"seconds\":18}}\n");
    // A month without records: no dates.
    EXPECT_EQ(run(Script::Report, "5").output, "first\t\nlast\t\ntotal\t0\t0\t0\n");
    EXPECT_EQ(run(Script::Report, "5", true).output,
              "{\"format\":1,\"month\":\"5\",\"first\":null,\"last\":null,\"total\":{\"hours\":0,"
              "\"minutes\":0,\"seconds\":0}}\n");

    // Has to come before the listings below, which read the TOLLOG03.LOG it writes.
    EXPECT_EQ(run(Script::Extract, "03", true).output,
              "{\"format\":1,\"month\":\"03\",\"file\":\"TOLLOG03.LOG\",\"records\":3}\n");
    const std::string plain = run(Script::Listing, "03").output;
    EXPECT_TRUE(plain.starts_with("Atlanta\tGAATL\t0\t0\nBoston\tMABOS\t0\t0\nChicago\tILCHI\t1\t2\n"))
        << plain;
    // CAPAL has two calls: 40 + 30 minutes and 30 + 45 seconds make 71 minutes 15 seconds, so .5
    // hours grows to 1.5 with 11 minutes over, and the listing leaves out the 15 seconds. The
    // newline in front ties the match to the start of a line.
    EXPECT_NE(plain.find("\nPalo Alto\tCAPAL\t1.5\t11\n"), std::string::npos) << plain;
    EXPECT_TRUE(plain.ends_with("\nWash DC\tDCWAS\t0\t0\n"));
    const std::string json = run(Script::Listing, "03", true).output;
    EXPECT_TRUE(
        json.starts_with("{\"format\":1,\"month\":\"03\",\"nodes\":[{\"city\":\"Atlanta\",\"code\":\"GAATL\","
                         "\"hours\":0,\"minutes\":0},"))
        << json;
    EXPECT_NE(json.find("{\"city\":\"Palo Alto\",\"code\":\"CAPAL\",\"hours\":1.5,\"minutes\":11}"),
              std::string::npos);
    EXPECT_TRUE(json.ends_with("{\"city\":\"Wash DC\",\"code\":\"DCWAS\",\"hours\":0,\"minutes\":0}]}\n"));
}

// Texts are written as the screen shows them: a PC character in UTF-8 or
// as its look-alike; JSON always in UTF-8, its quotes escaped.
TEST(ScriptCommands, TextsAsTheScreenShowsThem) {
    ScratchDirectory directory;
    // The month is one PC character and the day a tab and a quote, so the date itself holds the
    // plain format's field separator and a character that JSON must escape.
    directory.write_file("TOLLOG.TIM", crlf_lines({"\x82/\t\"/87", "D CAPAL 00:00:01:00"}));
    // Calls run_script directly, since script_request would refuse this month as none of the
    // twelve.
    const auto report = [](bool utf8, bool json) {
        return shell::run_script(ScriptRequest{Script::Report, "\x82", json}, utf8).output;
    };
    EXPECT_EQ(report(true, false),
              "first\t\xc3\xa9-\xe2\x97\x8b\"\nlast\t\xc3\xa9-\xe2\x97\x8b\"\ntotal\t0\t1\t0\n");
    EXPECT_TRUE(
        report(false, true)
            .starts_with(
                "{\"format\":1,\"month\":\"\xc3\xa9\",\"first\":\"\xc3\xa9-\xe2\x97\x8b\\\"\",\"last\":"))
        << report(false, true);
    // Without UTF-8 the look-alikes: the tab of the day is no field's end.
    const std::string ascii = report(false, false);
    // A tab written through would split the line into three parts: 'first', the text before the
    // tab, and the quote.
    EXPECT_EQ(split(split(ascii, '\n')[0], '\t').size(), 2u) << ascii;
}

// A command takes the months 1 to 12 and 01 to 12 as they are written,
// and nothing else: a script that passes another text has a fault that
// empty figures would hide.
TEST(ScriptCommands, TheMonthArgumentIsOneOfTheTwelveMonths) {
    struct Case {
        std::vector<const char*> arguments;
        std::string month;  // empty with an error
        bool json;
        std::string error;
    };
    // shown is the argument as the message prints it: control bytes and a byte that is no UTF-8
    // become a backslash, x and two hex digits, while a valid UTF-8 character stays as it is.
    const auto not_a_month = [](const std::string& command, const std::string& shown) {
        return "tollog: " + command + ": the month '" + shown +
               "' is none of 1 to 12 and 01 to 12; try 'tollog --help'\n";
    };
    // The text has to match, not its value: 012 is refused though it reads as 12. After '--' a
    // leading dash no longer makes an option, so '-1' is refused as a month, while '-x' without it
    // is an unknown option. --json may stand on either side of the month.
    const std::vector<Case> cases = {
        {{"report", "03"}, "03", false, ""},
        {{"report", "3"}, "3", false, ""},
        {{"report", "12"}, "12", false, ""},
        {{"report", "1"}, "1", false, ""},
        {{"extract", "09"}, "09", false, ""},
        {{"listing", "--json", "10"}, "10", true, ""},
        {{"report", "11", "--json"}, "11", true, ""},
        {{"report", "--", "01"}, "01", false, ""},
        {{"report", "13"}, "", false, not_a_month("report", "13")},
        {{"report", "0"}, "", false, not_a_month("report", "0")},
        {{"report", "00"}, "", false, not_a_month("report", "00")},
        {{"report", "012"}, "", false, not_a_month("report", "012")},
        {{"report", "foo"}, "", false, not_a_month("report", "foo")},
        {{"report", ""}, "", false, not_a_month("report", "")},
        {{"report", " 3"}, "", false, not_a_month("report", " 3")},
        {{"extract", "3/"}, "", false, not_a_month("extract", "3/")},
        {{"extract", "\x01\x02"}, "", false, not_a_month("extract", "\\x01\\x02")},
        {{"extract", "\xc3\xa9"}, "", false, not_a_month("extract", "\xc3\xa9")},
        {{"listing", "\xff"}, "", false, not_a_month("listing", "\\xff")},
        {{"report", "--", "-1"}, "", false, not_a_month("report", "-1")},
        {{"listing"}, "", false, "tollog: listing: the month is missing; try 'tollog --help'\n"},
        {{"report", "3", "4"},
         "",
         false,
         "tollog: report: one month only, not '3' and '4'; try 'tollog --help'\n"},
        {{"extract", "-x", "3"}, "", false, "tollog: extract: unknown option '-x'; try 'tollog --help'\n"},
    };
    for (const Case& c : cases) {
        // The case with 'listing' alone has no second argument, so it is traced by its first.
        SCOPED_TRACE(c.arguments[1 < c.arguments.size() ? 1 : 0]);
        const auto got = shell::script_request(c.arguments);
        ASSERT_TRUE(got.has_value());
        if (c.error.empty()) {
            const auto* request = std::get_if<ScriptRequest>(&*got);
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->month, c.month);
            EXPECT_EQ(request->json, c.json);
        } else {
            const auto* answer = std::get_if<shell::CommandLineAnswer>(&*got);
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer->status, shell::kUsageStatus);
            EXPECT_EQ(answer->output, "");
            EXPECT_EQ(answer->error, c.error);
        }
    }
    // No arguments, options alone and an unknown word give no value rather than an error;
    // 'reports' shows that a command's name must match whole.
    for (const std::vector<const char*>& other :
         std::vector<std::vector<const char*>>{{}, {"--help"}, {"reports", "3"}, {"-V"}})
        EXPECT_FALSE(shell::script_request(other).has_value());
}

// The failure trap keeps each failure's line, in order, for the end of the
// program; the notice is shown as before.
TEST(FailureTrap, KeepsEachFailuresReasonForTheEnd) {
    struct Case {
        const char* name;
        const char* call_log;
        std::vector<std::string> keys;
        std::vector<std::string> lines;
    };
    const std::string kCutOff = crlf_lines({"3/02/87 Dial", "CONNECT"});
    // The 'x' serves both outcomes: it answers the final prompt when the operation succeeds and
    // the notice when it fails, so F4 reaches the menu either way.
    const std::vector<Case> cases = {
        {"no failure", "", {key::f(1), "3", key::enter, "x", key::f(4)}, {}},
        {"missing call log",
         nullptr,
         {key::f(1), "3", key::enter, "x", key::f(4)},
         {"tollog: the monthly total report: TOLLOG.TIM: No such file or directory\n"}},
        {"cut off, twice",
         kCutOff.c_str(),
         {key::f(2), "3", key::enter, "x", key::f(1), "3", key::enter, "x", key::f(4)},
         {"tollog: the monthly log extraction: TOLLOG.TIM: the last record has no disconnect line\n",
          "tollog: the monthly total report: TOLLOG.TIM: the last record has no disconnect line\n"}},
        {"missing monthly log",
         "",
         {key::f(3), "0", "7", key::enter, "x", key::f(4)},
         {"tollog: the per-node time listing: TOLLOG07.LOG: No such file or directory\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory directory;
        if (c.call_log) directory.write_file("TOLLOG.TIM", c.call_log);
        TestConsole t(c.keys);
        timeacct::FileTable files;
        shell::FailureLines failures;
        EXPECT_EQ(shell::main_menu_loop(t.con, files, shell::standard_operations(), failures), 0);
        EXPECT_EQ(failures, c.lines);
    }

    // The program ends at the notice (the keys run out): the line is kept.
    ScratchDirectory directory;
    TestConsole t({key::f(1), "3", key::enter});
    timeacct::FileTable files;
    shell::FailureLines failures;
    // No key is left for the notice's wait, so the exception leaves the loop there. The line has
    // to be stored before that wait, and in the caller's own object, to outlive the loop.
    EXPECT_THROW(shell::main_menu_loop(t.con, files, shell::standard_operations(), failures),
                 ScriptExhausted);
    EXPECT_EQ(failures, shell::FailureLines{
                            "tollog: the monthly total report: TOLLOG.TIM: No such file or directory\n"});
}

}  // namespace
}  // namespace tollog::testing
