// The per-node time listing over an arbitrary monthly log, through the
// real operation with a typed month and a key for the prompt. Built with
// bounds-checked standard arrays, so any slot outside 0..34 aborts; slot 0
// of the caller's arrays must stay as it was. The listing's hours and
// minutes per node are held against a plain reading: every line that
// begins with "D" counts for the first of slots 1..34 whose code equals its
// characters 3 to 7.
#include <cstdint>
#include <string>

#include "base/failure.hpp"
#include "fuzz_support.hpp"
#include "screenkit/console.hpp"
#include "screenkit/number_text.hpp"
#include "support/plain_reading.hpp"
#include "support/scripted_keyboard.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/node_texts.hpp"
#include "timeacct/node_time_listing.hpp"
#include "timeacct/record_rules.hpp"

using tollog::fuzz::cells;
using tollog::fuzz::visible;
namespace ta = tollog::timeacct;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tollog::fuzz::enter_work_directory();
    const std::string_view log(reinterpret_cast<const char*>(data), size);
    tollog::fuzz::write_file("TOLLOG03.LOG", log);

    ta::NodeTexts city_names{};
    ta::NodeTexts node_codes{};
    city_names[0] = "slot 0";
    node_codes[0] = "D";
    tollog::testing::NullSink sink;
    tollog::testing::ScriptedKeyboard keys;
    keys.type_each("03");
    keys.type("\r");
    keys.type("x");
    tollog::screenkit::Console console(sink, keys);
    ta::FileTable files;
    try {
        ta::node_time_listing(console, files, city_names, node_codes);
    } catch (const tollog::Failure& failure) {
        tollog::fuzz::fail("the listing failed", failure.what());
    } catch (const tollog::testing::ScriptExhausted&) {
        tollog::fuzz::fail("the keys ran out before the prompt");
    }
    FUZZ_CHECK(!files.is_open(ta::kReadChannel), "the monthly log left open");
    FUZZ_CHECK(city_names[0] == "slot 0" && node_codes[0] == "D", "slot 0 touched");

    std::array<ta::TimeTotals, ta::kNodes + 1> totals{};
    for (const std::string& line : tollog::testing::plain_disconnect_lines(log)) {
        const std::string code = line.size() <= 2 ? std::string() : line.substr(2, 5);
        for (int k = 1; k <= ta::kNodes; ++k) {
            if (node_codes[static_cast<std::size_t>(k)] != code) continue;
            ta::add_to_totals(totals[static_cast<std::size_t>(k)], ta::elapsed_time(line));
            break;
        }
    }

    // Three blocks of nodes from row 8, times in columns 20, 44 and 69; a
    // long time text runs under the next block's names, so only what no
    // later text covers is compared.
    const auto& frame = console.frame();
    for (int k = 1; k <= ta::kNodes; ++k) {
        const int block = k <= 12 ? 0 : k <= 24 ? 1 : 2;
        const int row = 7 + (k - 12 * block);
        const int column = block == 0 ? 20 : block == 1 ? 44 : 69;
        const ta::TimeTotals& t = totals[static_cast<std::size_t>(k)];
        const std::string expected =
            tollog::screenkit::number_text(t.hours) + ":" + tollog::screenkit::number_text(t.minutes);
        if (column + static_cast<int>(expected.size()) > 80) continue;
        const std::size_t room = block == 2 ? expected.size() : std::min<std::size_t>(expected.size(), 9);
        FUZZ_CHECK(cells(frame, row, column, room) == expected.substr(0, room),
                   "node " + std::to_string(k) + " shows \"" + visible(cells(frame, row, column, room)) +
                       "\", expected \"" + expected + "\" from " + visible(log));
    }
    return 0;
}
