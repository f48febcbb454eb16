// The three operations give the same screens and the same monthly log
// however small the read buffer is, with every search width, read ahead in
// a thread or not: lines and records cut by refills, lines many times longer than the buffer, and the
// report's figures held back while lines come from the buffer and shown at each refill.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/call_log_text.hpp"
#include "support/menu_session.hpp"
#include "support/plain_reading.hpp"
#include "support/scratch_directory.hpp"
#include "support/screen_picture.hpp"
#include "support/scripted_keyboard.hpp"
#include "timeacct/line_source.hpp"
#include "timeacct/read_ahead.hpp"

namespace tollog::testing {
namespace {

using namespace std::string_literals;
using timeacct::FileTable;
using timeacct::SearchWidth;

struct Outcome {
    terminal::Frame report;
    bool report_failed = false;  // the error notice over the report
    terminal::Frame listing;
    std::string monthly_log;
};

// Items 1, 2 and 3 with the month typed, each up to its final key wait.
Outcome run_all(const std::string& call_log, std::string_view month, FileTable::ReadOptions options) {
    Outcome outcome;
    bool failed = false;
    const auto run = [&](const std::string& item) {
        MenuSession session(options);
        session.keys().type(item);
        session.keys().type_each(month);
        session.keys().type(key::enter);
        session.run();
        failed = shows_error_notice(session);
        return session.screen();
    };
    ScratchDirectory dir;
    dir.write_file("TOLLOG.TIM", call_log);
    outcome.report = run(key::f(1));
    outcome.report_failed = failed;
    (void)run(key::f(2));
    const std::string log_name = "TOLLOG" + std::string(month) + ".LOG";
    outcome.monthly_log = dir.read_file(log_name);
    outcome.listing = run(key::f(3));
    return outcome;
}

std::vector<SearchWidth> widths() {
    return {timeacct::search_widths().begin(), timeacct::search_widths().end()};
}

const std::vector<std::string>& call_logs() {
    static const std::vector<std::string> logs = [] {
        const std::string long_text(5000, 'x');
        std::vector<std::string> l = {
            crlf_lines({"2/27/87 20:05 Dial MABOS", "D MABOS 00:00:41:07 Disconnect",
                        "3/07/87 21:14 Dial CAPAL", "CONNECT 1200", "LOGON OK",
                        "D CAPAL 00:01:02:03 Disconnect", "3/02/87 19:40 Dial UTSLC",
                        "D UTSLC 00:00:48:59 Disconnect", "3/30/87 21:45 Dial CAPAL",
                        "D CAPAL 00:00:20:40 Disconnect"}),
            // Long further lines, a long date line and a disconnect line
            // whose field stands after thousands of characters.
            crlf_lines({"Z" + long_text, "3/09/87 " + long_text, long_text,
                        "D CAPAL " + long_text + " 00:01:02:03 x", "3/10/87 x",
                        "D NYNYO" + long_text + " 00:00:30:31", "3/11/87 x", "D " + long_text}),
            // NULs inside the parts a rule reads, an LF alone, CR alone line
            // ends, and a record cut off by the end of the file.
            "3/\00012/87\r\nD\0 CAPAL 0\0000:00:10:20\r3/13\n87\rD ILCHI 00:00:01:01\r\n3/14\r"s,
            // Records of the month whose counting carries over and over.
            [] {
                std::string log;
                for (int i = 0; i < 300; ++i)
                    log += "3/" + std::to_string(10 + i % 20) +
                           "/87\r\nCONNECT\r\nD CAPAL 00:00:" + std::to_string(10 + i % 50) + ":" +
                           std::to_string(10 + (i * 7) % 50) + "\r\n";
                return log;
            }(),
        };
        return l;
    }();
    return logs;
}

bool same(const terminal::Frame& a, const terminal::Frame& b) {
    return a.cells == b.cells && a.cursor_row == b.cursor_row && a.cursor_column == b.cursor_column;
}

TEST(ReadBuffer, OperationsGiveTheSameWhereverRefillsFall) {
    for (std::size_t log = 0; log < call_logs().size(); ++log) {
        const Outcome wanted = run_all(call_logs()[log], "03", {});
        // What the reading the others are compared with finds: the month's
        // records, and the record the end cuts off, which fails the report.
        const PlainRecords records = plain_call_records(call_logs()[log], "3");
        ASSERT_EQ(wanted.monthly_log, plain_monthly_log(records)) << "call log " << log;
        ASSERT_EQ(wanted.report_failed, records.cut_off.has_value()) << "call log " << log;
        for (const SearchWidth width : widths()) {
            for (const std::size_t size : std::initializer_list<std::size_t>{
                     1, 2, 3, 7, 63, 64, 65, 200, 4096, 65536, timeacct::kReadBufferSize}) {
                const Outcome got = run_all(call_logs()[log], "03", {size, width});
                const std::string where = "call log " + std::to_string(log) + ", buffer of " +
                                          std::to_string(size) + ", width " +
                                          std::to_string(static_cast<int>(width));
                EXPECT_TRUE(same(got.report, wanted.report)) << where << "\n"
                                                             << drawing(got.report) << "wanted\n"
                                                             << drawing(wanted.report);
                EXPECT_EQ(got.monthly_log, wanted.monthly_log) << where;
                EXPECT_EQ(got.report_failed, wanted.report_failed) << where;
                EXPECT_TRUE(same(got.listing, wanted.listing)) << where << "\n"
                                                               << drawing(got.listing) << "wanted\n"
                                                               << drawing(wanted.listing);
            }
        }
    }
}

// The small files here are read where the lines are wanted unless told
// otherwise; read ahead, the thread reads every buffer, and the operations
// give the same.
TEST(ReadBuffer, ReadingAheadGivesTheSame) {
    if (!timeacct::ReadAhead::has_a_second_processor())
        GTEST_SKIP() << "one processor: nothing is read ahead";
    for (std::size_t log = 0; log < call_logs().size(); ++log) {
        const Outcome wanted = run_all(call_logs()[log], "03", {});
        for (const std::size_t size : std::initializer_list<std::size_t>{1, 7, 64, 200, 4096}) {
            FileTable::ReadOptions ahead;
            ahead.buffer_size = size;
            ahead.read_ahead_from = 0;
            const Outcome got = run_all(call_logs()[log], "03", ahead);
            const std::string where =
                "call log " + std::to_string(log) + ", buffer of " + std::to_string(size);
            EXPECT_TRUE(same(got.report, wanted.report)) << where << "\n" << drawing(got.report);
            EXPECT_EQ(got.monthly_log, wanted.monthly_log) << where;
            EXPECT_EQ(got.report_failed, wanted.report_failed) << where;
            EXPECT_TRUE(same(got.listing, wanted.listing)) << where << "\n" << drawing(got.listing);
        }
    }
}

}  // namespace
}  // namespace tollog::testing
