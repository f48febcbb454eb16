#include "timeacct/node_time_listing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "screenkit/console.hpp"
#include "shell/main_menu.hpp"
#include "support/call_log_text.hpp"
#include "support/failure_of.hpp"
#include "support/scratch_directory.hpp"
#include "support/screen_picture.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_keyboard.hpp"
#include "support/test_console.hpp"
#include "timeacct/file_table.hpp"

namespace tollog::testing {
namespace {

using terminal::Frame;

const std::string kPrompt = "Press Any Key to Continue";
const std::string kHeading = "Complete Listing Log (time on each node)...........";

bool prompt_on(const Frame& frame, int r) {
    return cells(frame, r, 27, 26 + static_cast<int>(kPrompt.size())) == kPrompt;
}

const std::string kMonthQuestion = "What month do you want to use..(01...12)";

// Keeps the screen as it stands whenever a key is waited for: at the
// listing's prompt (row 22), at the error notice's (row 9) and while the
// month is typed.
class PromptRecorder : public terminal::ScreenSink {
public:
    void changed(const Frame&) override {}
    void bell() override {}
    void flush(const Frame& frame) override {
        if (prompt_on(frame, 22)) listings.push_back(frame);
        if (prompt_on(frame, 9)) notices.push_back(frame);
        if (cells(frame, 12, 10, 49) == kMonthQuestion) month_questions.push_back(frame);
    }

    std::vector<Frame> listings;
    std::vector<Frame> notices;
    std::vector<Frame> month_questions;
};

// Runs the whole program on the given keys (which end with item 4) in the
// current directory and keeps what the prompts showed.
PromptRecorder run_program(const std::string& typed) {
    PromptRecorder sink;
    ScriptedKeyboard keys;
    keys.type_each(typed);
    screenkit::Console con(sink, keys);
    timeacct::FileTable files;
    try {
        EXPECT_EQ(shell::main_menu_loop(con, files, shell::standard_operations()), 0);
    } catch (const ScriptExhausted&) {
        ADD_FAILURE() << "the program still waits for a key:\n" << drawing(con.frame());
    }
    return sink;
}

// Item 3 (its F-key character), the month and Enter, a key at the listing's
// prompt.
std::string listing_keys(const std::string& month) { return "=" + month + "\rx"; }
const std::string kQuit = ">";

// Where node k's name and time text stand: three blocks of up to twelve
// rows from row 8.
struct Place {
    int row;
    int name_column;
    int time_column;
};

Place place_of(int k) {
    const int block = (k - 1) / 12;
    const int name_columns[] = {5, 29, 54};
    return {8 + (k - 1) % 12, name_columns[block], name_columns[block] + 15};
}

// The time text of node k: the nine cells from its column (up to the cell
// before the next block or the frame), trailing blanks cut.
std::string time_text(const Frame& frame, int k) {
    const Place p = place_of(k);
    std::string text = cells(frame, p.row, p.time_column, p.time_column + 8);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The inside of the listing box: rows 3..21, columns 2..77.
std::string inside_of_listing(const Frame& frame) { return drawing(frame, 3, 2, 21, 77); }

// The listing of a month without a single counted line.
const std::string kZeroListing = lines({
    "",
    "                   Complete Listing Log (time on each node)...........",
    "",
    "   City          Hrs-mins  City          Hrs-mins   City          Hrs-mins",
    "   -----------   --------  -----------   --------   -----------   --------",
    "   Atlanta         0: 0    Los Angeles     0: 0     Sacramento      0: 0",
    "   Boston          0: 0    Miami           0: 0     Salt Lake City  0: 0",
    "   Chicago         0: 0    Milwaukee       0: 0     San Diego       0: 0",
    "   Cleveland       0: 0    Minneapolis     0: 0     San Francisco   0: 0",
    "   Colton          0: 0    Newark          0: 0     San Jose        0: 0",
    "   Dallas          0: 0    New York        0: 0     Santa Ana       0: 0",
    "   Denver          0: 0    Oakland         0: 0     Seattle         0: 0",
    "   Detroit         0: 0    Palo Alto       0: 0     St. Louis       0: 0",
    "   Glendale        0: 0    Philadelphia    0: 0     Tampa           0: 0",
    "   Hartford        0: 0    Phoenix         0: 0     Wash DC         0: 0",
    "   Houston         0: 0    Portland        0: 0",
    "   Kansas City     0: 0    R.T.C.          0: 0",
    "",
    "",
});

TEST(NodeTimeListing, DrawsThreeBlocksInsideTheBoxWithThePromptOnItsBottomLine) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG03.LOG", "");
    const PromptRecorder run = run_program(listing_keys("03") + kQuit);
    ASSERT_EQ(run.listings.size(), 1u);
    ASSERT_TRUE(run.notices.empty());
    const Frame& screen = run.listings[0];

    EXPECT_EQ(inside_of_listing(screen), kZeroListing) << drawing(screen);
    EXPECT_EQ(cells(screen, 4, 21, 71), kHeading);
    EXPECT_EQ(cells(screen, 9, 54, 67), "Salt Lake City");
    EXPECT_EQ(cells(screen, 9, 68, 73), "  0: 0");
    EXPECT_EQ(cells(screen, 19, 29, 34), "R.T.C.");
    EXPECT_EQ(cells(screen, 18, 54, 77), std::string(24, ' ')) << "block 3 ends on row 17";
    for (int r = 3; r <= 21; ++r) {
        for (int c = 2; c <= 77; ++c) {
            ASSERT_EQ(attribute(screen, r, c), attribute_of(15, 6)) << "row " << r << ", column " << c;
        }
    }
    // The frame around it, the main menu's blue beyond its shadow.
    EXPECT_EQ(cells(screen, 2, 1, 1), "\xDA");
    EXPECT_EQ(cells(screen, 22, 78, 78), "\xD9");
    EXPECT_EQ(cells(screen, 22, 2, 26), std::string(25, '\xC4'));
    EXPECT_EQ(attribute(screen, 22, 27), attribute_of(31, 4));
}

TEST(NodeTimeListing, AsksForTheMonthInABoxOverTheMainMenu) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG03.LOG", "");
    const PromptRecorder run = run_program(listing_keys("03") + kQuit);
    ASSERT_FALSE(run.month_questions.empty());
    // The last wait of the entry: "03" typed, Enter next.
    const Frame& screen = run.month_questions.back();

    EXPECT_EQ(cells(screen, 10, 5, 68), std::string(64, '\xB0'));
    EXPECT_EQ(cells(screen, 15, 5, 68), std::string(64, '\xB0'));
    EXPECT_EQ(cells(screen, 12, 5, 5) + cells(screen, 12, 68, 68), "\xB0\xB0");
    EXPECT_EQ(cells(screen, 12, 6, 67), "    " + kMonthQuestion + "? 03" + std::string(14, ' '));
    EXPECT_EQ(cells(screen, 14, 15, 55), "MUST HAVE ALREADY CREATED MONTHLY LOG !!!");
    EXPECT_EQ(attribute(screen, 12, 10), attribute_of(15, 6));
    EXPECT_EQ(attribute(screen, 12, 52), attribute_of(15, 6));
    EXPECT_EQ(attribute(screen, 14, 15), attribute_of(15, 4));
    EXPECT_EQ(attribute(screen, 13, 6), attribute_of(15, 6));
    // Around the box the main menu still shows: its title is on row 6.
    EXPECT_EQ(cells(screen, 6, 31, 54), "Wirestride Time Recorder");
}

struct TotalsCase {
    const char* what;
    std::string monthly_log;           // its bytes
    std::map<int, std::string> times;  // node: time text; every other node " 0: 0"
};

TEST(NodeTimeListing, AddsUpEachNodesHoursAndMinutesAndPassesOverOtherLines) {
    const TotalsCase cases[] = {
        {"seconds carried into a minute",
         crlf_lines({"3/02/87 19:40 Dial CAPAL", "D CAPAL 00:00:00:40 Disconnect", "3/03/87 19:40 Dial CAPAL",
                     "D CAPAL 00:00:00:30 Disconnect"}),
         {{20, " 0: 1"}}},
        {"minutes carried into an hour",
         crlf_lines({"D GAATL 00:00:59:30 Disconnect", "D GAATL 00:00:00:45 Disconnect"}),
         {{1, " 1: 0"}}},
        {"nodes added up apart",
         crlf_lines({"D CAPAL 00:00:10:00", "D UTSLC 00:02:05:00", "D CAPAL 00:01:20:00",
                     "D NCRTP 00:00:00:59", "D DCWAS 00:00:03:00"}),
         {{20, " 1: 30"}, {26, " 2: 5"}, {34, " 0: 3"}}},
        {"hundreds of hours", crlf_lines({"D DCWAS 00:99:00:00", "D DCWAS 00:24:45:00"}), {{34, " 123: 45"}}},
        {"the code is characters 3 to 7, whatever character 2 is",
         crlf_lines({"DXCAPAL 00:00:05:00", "D-UTSLCZ 00:00:07:00", "DDGAATL 00:00:01:00"}),
         {{20, " 0: 5"}, {26, " 0: 7"}, {1, " 0: 1"}}},
        {"lines that are no disconnect line or carry no node code",
         crlf_lines({"d CAPAL 00:05:00:00", " D CAPAL 00:05:00:00", "", "CAPAL 00:05:00:00",
                     "D capal 00:05:00:00", "D CAPAl 00:05:00:00", "D XXXXX 00:05:00:00",
                     "Dial CAPAL 00:05:00:00", "D CAPA", "D", "DD", "D  CAPAL 00:05:00:00",
                     "D CAPAL 00:00:01:00"}),
         {{20, " 0: 1"}}},
        // Minutes and seconds above 59 leave totals that no clock shows; the
        // carry rule goes on from them record by record.
        {"fields above 59 between usual ones",
         crlf_lines({"D CAPAL 00:00:50:50", "D CAPAL 00:00:99:99", "D CAPAL 00:00:30:30",
                     "D CAPAL 00:00:01:01", "D CAPAL 00:00:59:59", "D UTSLC 00:01:59:59", "D UTSLC 00:00:1:5",
                     "D UTSLC 00:00:00:01"}),
         {{20, " 4: 2"}, {26, " 2: 1"}}},
        {"an empty monthly log", "", {}},
        {"no line end after the last line", "D CAPAL 00:00:04:00", {{20, " 0: 4"}}},
        {"date lines only", crlf_lines({"3/02/87 19:40 Dial CAPAL", "3/07/87 21:14 Dial CAPAL"}), {}},
    };
    for (const TotalsCase& c : cases) {
        ScratchDirectory dir;
        dir.write_file("TOLLOG03.LOG", c.monthly_log);
        const PromptRecorder run = run_program(listing_keys("03") + kQuit);
        ASSERT_EQ(run.listings.size(), 1u) << c.what;
        const Frame& screen = run.listings[0];
        for (int k = 1; k <= timeacct::kNodes; ++k) {
            const auto it = c.times.find(k);
            EXPECT_EQ(time_text(screen, k), it == c.times.end() ? " 0: 0" : it->second)
                << c.what << ", node " << k << "\n"
                << drawing(screen);
        }
    }
}

TEST(NodeTimeListing, OpensTheMonthlyLogOfTheMonthTextAsTyped) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG03.LOG", crlf_lines({"D CAPAL 00:00:01:00"}));
    dir.write_file("TOLLOG3.LOG", crlf_lines({"D CAPAL 00:00:02:00"}));
    dir.write_file("TOLLOG.LOG", crlf_lines({"D CAPAL 00:00:03:00"}));
    const PromptRecorder run = run_program(listing_keys("03") + listing_keys("3") + listing_keys("") + kQuit);
    ASSERT_EQ(run.listings.size(), 3u);
    EXPECT_EQ(time_text(run.listings[0], 20), " 0: 1");
    EXPECT_EQ(time_text(run.listings[1], 20), " 0: 2");
    EXPECT_EQ(time_text(run.listings[2], 20), " 0: 3");
}

TEST(NodeTimeListing, EveryListingOfARunShowsTheWholeTable) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG03.LOG", "");
    const PromptRecorder run =
        run_program(listing_keys("03") + listing_keys("03") + listing_keys("03") + kQuit);
    ASSERT_EQ(run.listings.size(), 3u);
    EXPECT_TRUE(run.notices.empty());
    for (const Frame& screen : run.listings) EXPECT_EQ(inside_of_listing(screen), kZeroListing);
}

TEST(NodeTimeListing, AMissingMonthlyLogLeavesTheZeroListingUnderTheNotice) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG03.LOG", crlf_lines({"D CAPAL 00:00:10:00"}));
    // "3" names TOLLOG3.LOG, which was never extracted; the key after it
    // answers the notice.
    const PromptRecorder run = run_program(listing_keys("3") + listing_keys("03") + kQuit);
    ASSERT_EQ(run.notices.size(), 1u);
    const Frame& notice = run.notices[0];
    // Below the notice (rows 3..9 and its shadow) the first drawing stands.
    const std::string zero_rows = kZeroListing.substr(kZeroListing.find("   Chicago"));
    const std::string inside = inside_of_listing(notice);
    EXPECT_EQ(inside.substr(inside.find("   Chicago")), zero_rows) << drawing(notice);
    EXPECT_FALSE(prompt_on(notice, 22));

    ASSERT_EQ(run.listings.size(), 1u) << "the listing works again after the notice";
    EXPECT_EQ(time_text(run.listings[0], 20), " 0: 10");
}

TEST(NodeTimeListing, AMonthTextWithASlashNamesNoFile) {
    ScratchDirectory dir;
    // A naive open of "TOLLOG/../X.LOG" would read X.LOG through the
    // directory TOLLOG.
    std::filesystem::create_directory("TOLLOG");
    dir.write_file("X.LOG", crlf_lines({"D CAPAL 00:00:10:00"}));

    TestConsole t;
    t.keys.type_each("/../X\r");
    timeacct::FileTable files;
    timeacct::NodeTexts cities{};
    timeacct::NodeTexts codes{};
    EXPECT_EQ(failure_of([&] { timeacct::node_time_listing(t.con, files, cities, codes); }),
              FailureCode::BadFileName);
    EXPECT_FALSE(files.is_open(timeacct::kReadChannel));
    EXPECT_EQ(time_text(t.con.frame(), 20), " 0: 0") << "the first drawing";
}

}  // namespace
}  // namespace tollog::testing
