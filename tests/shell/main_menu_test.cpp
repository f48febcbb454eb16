#include "shell/main_menu.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "screenkit/framed_box.hpp"
#include "support/line_text.hpp"
#include "support/scratch_directory.hpp"
#include "support/screen_picture.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_keyboard.hpp"
#include "terminal/process/program_exit.hpp"
#include "timeacct/file_table.hpp"

namespace tollog::testing {
namespace {

using screenkit::Console;
using timeacct::FileTable;
using timeacct::NodeTexts;

const std::string kMainMenu = lines({
    "",
    "",
    "              ╔═══════════════════════════════════════════════════════╗",
    "              ║                                                       ║",
    "              ║                                                       ║",
    "              ║               Wirestride Time Recorder                ║",
    "              ║                                                       ║",
    "              ║                                                       ║",
    "              ║                                                       ║",
    "              ║      F 1 - Show total time this month........         ║",
    "              ║                                                       ║",
    "              ║      F 2 - Make a new monthly time log file..         ║",
    "              ║                                                       ║",
    "              ║      F 3 - Make a complete log listing.......         ║",
    "              ║                                                       ║",
    "              ║      F 4 - QUIT THIS PROGRAM.................         ║",
    "              ║                                                       ║",
    "              ║                                                       ║",
    "              ║                                                       ║",
    "              ║    Select with Highlighted bar and press enter (CR)   ║",
    "              ║              or press correct F-key                   ║",
    "              ╚═══════════════════════════════════════════════════════╝",
    "",
    "",
    "",
});

// . blue screen and item texts, b the box, s its shadow, g the title,
// l the labels, L and T the label and text under the bar (on item 1)
const std::string kMainMenuColours = lines({
    "................................................................................",
    "................................................................................",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.........",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbggggggggggggggggggggggggbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbbLLLTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTbbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbblll.....................................bbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbblll.....................................bbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbblll.....................................bbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbb................................................bbbbss.......",
    "..............bbbbbbbbbbbbbbb......................bbbbbbbbbbbbbbbbbbbbss.......",
    "..............bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbss.......",
    "...............ssssssssssssssssssssssssssssssssssssssssssssssssssssssssss.......",
    "................................................................................",
    "................................................................................",
});

std::string main_menu_colours(const terminal::Frame& frame) {
    return colours(
        frame,
        {{'.', 15, 1}, {'b', 15, 7}, {'s', 8, 0}, {'g', 15, 2}, {'l', 0, 6}, {'L', 0, 4}, {'T', 15, 4}}, 1, 1,
        terminal::kRows, terminal::kColumns);
}

// What the screen shows when a key is taken.
enum class Shown { MainMenu, Notice, Other };

Shown shown(const terminal::Frame& frame) {
    if (cells(frame, 9, 27, 51) == "Press Any Key to Continue" &&
        cells(frame, 5, 6, 66) == "An error as occured that I can not handle. Make sure that you") {
        return Shown::Notice;
    }
    if (drawing(frame) == kMainMenu) return Shown::MainMenu;
    return Shown::Other;
}

// A scripted keyboard that notes what the screen showed each time it
// handed out a key. When the script has run out, the program ends as it
// does when the keyboard input closes.
class WatchingKeyboard : public ScriptedKeyboard {
public:
    using ScriptedKeyboard::ScriptedKeyboard;

    void watch(const Console& con) { console_ = &con; }

    std::string poll() override {
        std::string key = ScriptedKeyboard::poll();
        if (!key.empty() && console_ != nullptr) seen.push_back(shown(console_->frame()));
        return key;
    }
    void wait() override {
        if (pending() == 0) throw terminal::ProgramExit(1, "keyboard input closed");
    }

    std::vector<Shown> seen;

private:
    const Console* console_ = nullptr;
};

struct Runs {
    int report = 0;
    int extraction = 0;
    int listing = 0;
    friend bool operator==(const Runs&, const Runs&) = default;
};

void PrintTo(const Runs& r, std::ostream* os) {
    *os << "{report " << r.report << ", extraction " << r.extraction << ", listing " << r.listing << "}";
}

// An operation that leaves its mark all over the screen and in the colours;
// the next pass of the menu has to paint everything again.
void scribble(Console& con) {
    con.set_colours(0, 0);
    con.clear_screen();
    con.move_cursor(12, 30);
    con.print_text("operation was here");
}

// The program, with operations that count their runs and scribble.
struct Shell {
    explicit Shell(std::vector<std::string> script) : keys(std::move(script)) {
        keys.watch(con);
        ops.monthly_total_report = [this](Console& c, FileTable&) {
            ++runs.report;
            scribble(c);
        };
        ops.monthly_log_extraction = [this](Console& c, FileTable&) {
            ++runs.extraction;
            scribble(c);
        };
        ops.node_time_listing = [this](Console& c, FileTable&, NodeTexts&, NodeTexts&) {
            ++runs.listing;
            scribble(c);
        };
    }

    int run() { return shell::main_menu_loop(con, files, ops); }

    NullSink sink;
    WatchingKeyboard keys;
    Console con{sink, keys};
    FileTable files;
    shell::Operations ops;
    Runs runs;
};

TEST(MainMenuLoop, TheMainMenuScreen) {
    Shell shell({key::f(4)});
    EXPECT_EQ(shell.run(), 0);
    EXPECT_EQ(drawing(shell.con.frame()), kMainMenu);
    EXPECT_EQ(main_menu_colours(shell.con.frame()), kMainMenuColours);
    EXPECT_EQ(shell.runs, Runs{});
}

struct DispatchCase {
    const char* name;
    std::vector<std::string> keys;
    Runs runs;
};

// Each of items 1..3 runs its operation once per choice, and the menu is
// painted afresh after it; item 4 ends the loop with status 0.
TEST(MainMenuLoop, DispatchesTheChosenItem) {
    using namespace key;
    const std::vector<DispatchCase> cases = {
        {"F1", {f(1), f(4)}, {1, 0, 0}},
        {"F2", {f(2), f(4)}, {0, 1, 0}},
        {"F3", {f(3), f(4)}, {0, 0, 1}},
        {"Enter on item 1", {enter, f(4)}, {1, 0, 0}},
        {"Enter on item 2", {down, enter, f(4)}, {0, 1, 0}},
        {"Enter on item 3", {down, down, enter, f(4)}, {0, 0, 1}},
        {"typed '=' like F3", {"=", ">"}, {0, 0, 1}},
        {"item 4 at once", {f(4)}, {0, 0, 0}},
        {"every item, some twice", {f(3), f(1), f(2), f(1), f(3), f(4)}, {2, 1, 2}},
        {"the bar starts on item 1 on every pass", {down, down, enter, enter, f(4)}, {1, 0, 1}},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell(c.keys);
        EXPECT_EQ(shell.run(), 0);
        EXPECT_EQ(shell.runs, c.runs);
        EXPECT_EQ(shell.keys.pending(), 0u);
        EXPECT_EQ(drawing(shell.con.frame()), kMainMenu);
        EXPECT_EQ(main_menu_colours(shell.con.frame()), kMainMenuColours);
    }
}

TEST(MainMenuLoop, ItemFourThroughTheBar) {
    Shell shell({key::down, key::down, key::down, key::enter});
    EXPECT_EQ(shell.run(), 0);
    EXPECT_EQ(shell.runs, Runs{});
    EXPECT_EQ(drawing(shell.con.frame()), kMainMenu);
    EXPECT_EQ(cells(shell.con.frame(), 16, 22, 24), "F 4");
    EXPECT_EQ(attribute(shell.con.frame(), 16, 22), attribute_of(0, 4));
    EXPECT_EQ(attribute(shell.con.frame(), 10, 22), attribute_of(0, 6));
}

// Each operation starts on the main menu screen; the listing gets the same
// two node tables, city names first, on every call.
TEST(MainMenuLoop, OperationsStartOnTheMenuAndTheNodeTablesLast) {
    Shell shell({key::f(3), key::f(1), key::f(3), key::f(4)});
    std::vector<Shown> at_start;
    shell.ops.monthly_total_report = [&](Console& c, FileTable&) { at_start.push_back(shown(c.frame())); };
    std::vector<std::string> seen_city, seen_code;
    shell.ops.node_time_listing = [&](Console& c, FileTable&, NodeTexts& city_names, NodeTexts& node_codes) {
        at_start.push_back(shown(c.frame()));
        seen_city.push_back(city_names[1]);
        seen_code.push_back(node_codes[1]);
        city_names[1] = "city";
        node_codes[1] = "code";
    };
    EXPECT_EQ(shell.run(), 0);
    EXPECT_EQ(at_start, (std::vector<Shown>{Shown::MainMenu, Shown::MainMenu, Shown::MainMenu}));
    EXPECT_EQ(seen_city, (std::vector<std::string>{"", "city"}));
    EXPECT_EQ(seen_code, (std::vector<std::string>{"", "code"}));
}

// An operation that paints its box and a line, then fails on a position
// off the screen; nothing after the failure may run.
struct FailingReport {
    bool* went_on;
    void operator()(Console& con, FileTable&) const {
        screenkit::paint_framed_box(con, {2, 6, 16, 21, 70, 15, 6, 2});
        con.set_colours(1, 6);
        con.move_cursor(16, 20);
        con.print_text("Total so far 12");
        con.move_cursor(26, 1);
        *went_on = true;
        con.print_text("after the failure");
    }
};

// The notice is painted over whatever the failed operation left, here its
// box over the main menu.
TEST(MainMenuLoop, TheNoticeOverTheFailedOperationsScreen) {
    Shell shell({key::f(1)});
    bool went_on = false;
    shell.ops.monthly_total_report = FailingReport{&went_on};
    EXPECT_THROW(shell.run(), terminal::ProgramExit) << "the notice waits for a key that never comes";
    EXPECT_FALSE(went_on);
    EXPECT_EQ(drawing(shell.con.frame()),
              lines({
                  "",
                  "",
                  "  ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
                  "  ▓                                                                     ▓",
                  "  ▓  An error as occured that I can not handle. Make sure that you      ▓",
                  "  ▓  have followed directions correctly.                                ▓",
                  "  ▓  Press any key and I will return to prg. so you can try again       ▓",
                  "  ▓                                                                     ▓",
                  "  ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓Press Any Key to Continue▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
                  "              ║│                                                    │ ║",
                  "              ║│                                                    │ ║",
                  "              ║│                                                    │ ║",
                  "              ║│                                                    │ ║",
                  "              ║│                                                    │ ║",
                  "              ║│                                                    │ ║",
                  "              ║│   Total so far 12                                  │ ║",
                  "              ║│                                                    │ ║",
                  "              ║│                                                    │ ║",
                  "              ║│                                                    │ ║",
                  "              ║│                                                    │ ║",
                  "              ║╘════════════════════════════════════════════════════╛ ║",
                  "              ╚═══════════════════════════════════════════════════════╝",
                  "",
                  "",
                  "",
              }));
    // The shadow of the notice turns what it covers dark grey on black.
    EXPECT_EQ(attribute(shell.con.frame(), 10, 16), attribute_of(8, 0));
    EXPECT_EQ(attribute(shell.con.frame(), 11, 16), attribute_of(15, 6));
}

struct RecoveryCase {
    const char* name;
    std::vector<std::string> keys;
    Runs runs;
    std::vector<Shown> seen;
};

// After a failure: the notice, one key, then the main menu again with the
// trap still armed, however many failures come. The key taken at the notice
// is F3 each time: had it reached the menu, the listing would have run.
TEST(MainMenuLoop, RecoversFromEveryFailure) {
    using namespace key;
    const Shown menu = Shown::MainMenu;
    const Shown notice = Shown::Notice;
    const std::vector<RecoveryCase> cases = {
        {"one failure", {f(1), f(3), f(4)}, {1, 0, 0}, {menu, notice, menu}},
        {"two failures in a row, different operations",
         {f(1), f(3), f(2), f(3), f(4)},
         {1, 1, 0},
         {menu, notice, menu, notice, menu}},
        {"the same operation failing again",
         {f(2), f(3), f(2), f(3), f(2), f(3), down, down, down, enter},
         {0, 3, 0},
         {menu, notice, menu, notice, menu, notice, menu, menu, menu, menu}},
        {"a failure between good runs",
         {f(3), "x", f(1), f(3), f(3), "x", f(4)},
         {1, 0, 2},
         {menu, Shown::Other, menu, notice, menu, Shown::Other, menu}},
    };
    for (const RecoveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell(c.keys);
        bool went_on = false;
        const FailingReport failing_report{&went_on};
        shell.ops.monthly_total_report = [&](Console& con, FileTable& files) {
            ++shell.runs.report;
            failing_report(con, files);
        };
        // Running out of memory is caught the same way.
        shell.ops.monthly_log_extraction = [&](Console& con, FileTable&) {
            ++shell.runs.extraction;
            con.move_cursor(12, 20);
            con.print_text("extracting");
            throw std::bad_alloc();
        };
        // The listing ends, as every operation does, with a key wait.
        shell.ops.node_time_listing = [&](Console& con, FileTable&, NodeTexts&, NodeTexts&) {
            ++shell.runs.listing;
            scribble(con);
            con.wait_key();
        };
        EXPECT_EQ(shell.run(), 0);
        EXPECT_FALSE(went_on);
        EXPECT_EQ(shell.runs, c.runs);
        EXPECT_EQ(shell.keys.seen, c.seen);
        EXPECT_EQ(drawing(shell.con.frame()), kMainMenu);
    }
}

// A report that fails half-way through its call log, with the log open on
// channel 1 and a monthly log open on channel 2 that has one line in it.
// The recovery closes both, so that trying again can open them again, and
// the monthly log, not whole, is not made.
TEST(MainMenuLoop, RecoveryClosesTheFilesTheFailedWorkLeftOpen) {
    ScratchDirectory dir;
    dir.write_file("TOLLOG.TIM", "3/07/87 21:14 Dial CAPAL\r\n");
    Shell shell({key::f(1), "x", key::f(1), "x", key::f(2), key::f(4)});
    int failing_reads = 0;
    shell.ops.monthly_total_report = [&](Console&, FileTable& files) {
        files.open_for_reading("TOLLOG.TIM", timeacct::kReadChannel);
        files.open_for_writing("TOLLOG3.LOG", timeacct::kWriteChannel);
        files.writer(timeacct::kWriteChannel)
            .write_line(testing::read_line(files.reader(timeacct::kReadChannel)));
        ++failing_reads;
        testing::read_line(files.reader(timeacct::kReadChannel));  // past the end
        ADD_FAILURE() << "reading past the end did not fail";
    };
    std::vector<bool> open_at_next_operation;
    shell.ops.monthly_log_extraction = [&](Console&, FileTable& files) {
        open_at_next_operation = {files.is_open(timeacct::kReadChannel),
                                  files.is_open(timeacct::kWriteChannel)};
    };
    EXPECT_EQ(shell.run(), 0);
    EXPECT_EQ(failing_reads, 2) << "the second try opened both files again";
    EXPECT_EQ(shell.keys.seen, (std::vector<Shown>{Shown::MainMenu, Shown::Notice, Shown::MainMenu,
                                                   Shown::Notice, Shown::MainMenu, Shown::MainMenu}));
    EXPECT_EQ(open_at_next_operation, (std::vector<bool>{false, false}));
    EXPECT_EQ(dir.listing(), "TOLLOG.TIM\n");
}

struct ExitCase {
    const char* name;
    std::vector<std::string> keys;
    bool report_exits;
};

// Ending the program is no failure: it passes the trap wherever it starts,
// the notice's own key wait included.
TEST(MainMenuLoop, ProgramExitPassesTheTrap) {
    const std::vector<ExitCase> cases = {
        {"at the menu", {}, false},
        {"in an operation", {key::f(1)}, true},
        {"at the error notice", {key::f(1)}, false},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell(c.keys);
        shell.ops.monthly_total_report = [&c](Console& con, FileTable&) {
            if (c.report_exits) throw terminal::ProgramExit(3, "ended");
            con.move_cursor(0, 0);
        };
        try {
            shell.run();
            ADD_FAILURE() << "the loop returned";
        } catch (const terminal::ProgramExit& exit) {
            EXPECT_EQ(exit.status(), c.report_exits ? 3 : 1);
        }
    }
}

}  // namespace
}  // namespace tollog::testing
