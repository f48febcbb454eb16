#include "timeacct/node_time_listing.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "screenkit/console_input.hpp"
#include "screenkit/framed_box.hpp"
#include "screenkit/key_wait.hpp"
#include "screenkit/number_text.hpp"
#include "timeacct/line_parts.hpp"
#include "timeacct/node_index.hpp"
#include "timeacct/node_table.hpp"
#include "timeacct/quick_rules.hpp"
#include "timeacct/record_rules.hpp"

namespace tollog::timeacct {
namespace {

using screenkit::BoxValues;
using screenkit::Console;
using screenkit::print_line_at;
namespace colour = screenkit::colour;

// Both boxes and their texts: bright white on brown; the warning under the
// month question on red.
constexpr screenkit::Colours kBoxColours{colour::bright_white, colour::brown};
constexpr screenkit::Colours kWarningColours{colour::bright_white, colour::red};

// The listing box: rows 2..22, columns 1..78, its shadow on the right.
constexpr BoxValues kListingBox{.frame_style = 1,  // single line
                                .top_row = 2,
                                .left_column = 1,
                                .bottom_row = 22,
                                .right_limit = 79,
                                .foreground = kBoxColours.foreground,
                                .background = kBoxColours.background,
                                .shadow_mode = 2};  // on the right

// The listing's month question, in a box of its own over the main menu;
// returns the month text as typed.
std::string ask_month(Console& con) {
    const BoxValues box{.frame_style = 6,  // light shade
                        .top_row = 10,
                        .left_column = 5,
                        .bottom_row = 15,
                        .right_limit = 69,
                        .foreground = kBoxColours.foreground,
                        .background = kBoxColours.background,
                        .shadow_mode = 2};  // on the right
    screenkit::paint_framed_box(con, box);
    con.set_colours(kBoxColours);
    print_line_at(con, box.top_row + 2, box.left_column + 5, "What month do you want to use..(01...12)..");
    con.set_colours(kWarningColours);
    print_line_at(con, box.top_row + 4, box.left_column + 10, "MUST HAVE ALREADY CREATED MONTHLY LOG !!!");
    // The "? " of the entry lands on the last two dots of the question.
    con.set_colours(kBoxColours);
    con.move_cursor(box.top_row + 2, box.left_column + 45);
    return screenkit::console_input(con);
}

// The listing box with three columns of nodes (1..12, 13..24, 25..34), each
// under its own headings, every node's hours and minutes beside its name.
// Seconds are never shown.
void draw_listing(Console& con, const NodeTexts& city_names, const NodeTimes& times) {
    struct Column {
        int first;
        int last;
        float offset;
    };
    constexpr std::array<Column, 3> kColumns{{{1, 12, 1}, {13, 24, 25}, {25, kNodes, 50}}};
    const BoxValues box = kListingBox;
    screenkit::paint_framed_box(con, box);
    con.set_colours(kBoxColours);
    print_line_at(con, box.top_row + 2, box.left_column + 20,
                  "Complete Listing Log (time on each node)...........");

    const float heading_row = box.top_row + 5;
    for (const Column& column : kColumns) {
        const float left = box.left_column + 3 + column.offset;
        print_line_at(con, heading_row - 1, left, "City          Hrs-mins");
        print_line_at(con, heading_row, left, "-----------   --------");
        for (int k = column.first; k <= column.last; ++k) {
            const auto slot = static_cast<std::size_t>(k);
            const TimeTotals& total = times[slot];
            const float row = heading_row + static_cast<float>(k - column.first + 1);
            print_line_at(con, row, left, city_names[slot]);
            print_line_at(con, row, left + 15,
                          screenkit::number_text(total.hours) + ":" + screenkit::number_text(total.minutes));
        }
    }
}

}  // namespace

// A line whose code is none of the 34 has no row in the listing and is
// passed over, like every line that is not a disconnect line.
void read_monthly_log(FileTable& files, const std::string& log_name, const NodeIndex& nodes,
                      NodeTimes& times) {
    files.open_for_reading(log_name, kReadChannel);
    LineSource& lines = files.reader(kReadChannel);
    const auto count = [&](std::string_view code, std::string_view field) {
        if (const int node = nodes.find(code); node != 0)
            quick::add_to_totals(times[static_cast<std::size_t>(node)], quick::elapsed_time_of_field(field));
    };
    // Half the lines of a monthly log are disconnect lines: most are found
    // many at a time, the others one by one, and all are counted in one
    // place.
    constexpr char kDisconnect = kDisconnectPrefix.front();
    DisconnectParts parts;
    for (;;) {
        const std::span<const LineSpan> found = lines.wanted_lines(kDisconnect);
        for (const LineSpan& line : found) {
            const DisconnectParts::Parts whole = DisconnectParts::of({line.data, line.size});
            count(whole.code, whole.field);
        }
        if (!found.empty()) continue;
        parts.clear();
        if (!lines.take_next(kDisconnect, parts)) break;
        count(parts.code(), parts.field());
    }
    files.close(kReadChannel);
}

void node_time_listing(Console& con, FileTable& files, NodeTexts& city_names, NodeTexts& node_codes) {
    NodeTimes times;
    load_node_table(city_names, node_codes);
    const NodeIndex nodes(node_codes);

    const std::string log_name = monthly_log_name(ask_month(con));

    draw_listing(con, city_names, times);
    read_monthly_log(files, log_name, nodes, times);
    draw_listing(con, city_names, times);

    // The prompt blinks on the box's lower frame line.
    screenkit::key_wait_prompt(con, kListingBox.bottom_row);
}

}  // namespace tollog::timeacct
