#include "timeacct/node_time_listing.hpp"

#include <array>
#include <cstdint>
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
    const float base_row = box.top_row;
    const float base_column = box.left_column;

    con.set_colours(kBoxColours);
    print_line_at(con, base_row + 2, base_column + 5, "What month do you want to use..(01...12)..");
    con.set_colours(kWarningColours);
    print_line_at(con, base_row + 4, base_column + 10, "MUST HAVE ALREADY CREATED MONTHLY LOG !!!");
    // The "? " of the entry lands on the last two dots of the question.
    con.set_colours(kBoxColours);
    con.move_cursor(base_row + 2, base_column + 45);
    return screenkit::console_input(con);
}

// The last node of the listing's first and second column.
constexpr int kEndOfFirstColumn = 12;
constexpr int kEndOfSecondColumn = 24;

// The listing box with three columns of nodes (1..12, 13..24, 25..34), each
// under its own headings, every node's hours and minutes beside its name.
// Seconds are never shown.
void draw_listing(Console& con, const NodeTexts& city_names, const NodeTimes& times) {
    const BoxValues box = kListingBox;
    screenkit::paint_framed_box(con, box);
    float base_row = box.top_row;
    float base_column = box.left_column;

    float block_offset = 1;
    float block_row = 0;
    con.set_colours(kBoxColours);
    print_line_at(con, base_row + 2, base_column + 20, "Complete Listing Log (time on each node)...........");

    base_row += 5;
    base_column += 3;
    for (int k = 1; k <= kNodes; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        if (block_row == 0) {
            print_line_at(con, base_row - 1, base_column + block_offset, "City          Hrs-mins");
            print_line_at(con, base_row, base_column + block_offset, "-----------   --------");
        }
        const TimeTotals& total = times.totals[slot];
        const std::string time_text =
            screenkit::number_text(total.hours) + ":" + screenkit::number_text(total.minutes);
        block_row += 1;
        print_line_at(con, base_row + block_row, base_column + block_offset, city_names[slot]);
        print_line_at(con, base_row + block_row, base_column + block_offset + 15, time_text);
        if (k == kEndOfFirstColumn) {
            block_row = 0;
            block_offset = 25;
        }
        if (k == kEndOfSecondColumn) {
            block_row = 0;
            block_offset = 50;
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
        const int node = nodes.find(code);
        if (node == 0) return;
        const auto slot = static_cast<std::size_t>(node);
        const ElapsedTime record = quick::elapsed_time_of_field(field);
        times.last_record[slot] = record;
        quick::add_to_totals(times.totals[slot], record);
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
