// The record rules that run once per line or once per record.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "bench_files.hpp"
#include "timeacct/quick_rules.hpp"
#include "timeacct/record_rules.hpp"

namespace {

namespace ta = tollog::timeacct;
using tollog::bench::generated_log;
using tollog::bench::LogKind;
using tollog::bench::LogOptions;

// The lines of a generated call log (8 MiB), without their CR LF.
struct Lines {
    // Owns the characters that the views in both vectors point into, so it must stay unchanged for
    // as long as they are used. A copied Lines would still have views into the first one's text.
    std::string text;
    std::vector<std::string_view> all;
    std::vector<std::string_view> disconnect;
    std::int64_t bytes = 0;

    Lines() : text(generated_log(LogOptions{LogKind::CallLog, 21, 8u << 20, 3})) {
        std::string_view rest(text);
        while (!rest.empty()) {
            // Relies on every line, the last included, ending in CR LF. For "D 1\r\n" the match is
            // at 3: the view keeps three characters and five are dropped from the rest.
            const std::size_t end = rest.find("\r\n");
            const std::string_view line = rest.substr(0, end);
            all.push_back(line);
            // front() needs at least one character, so the test for an empty line has to come
            // first.
            if (!line.empty() && line.front() == 'D') disconnect.push_back(line);
            rest.remove_prefix(end + 2);
        }
        bytes = static_cast<std::int64_t>(text.size());
    }
};

const Lines& lines() {
    // Built on the first call and then shared. The benchmarks call lines() ahead of their timed
    // loops, so generating and splitting the log is not measured.
    static const Lines instance;
    return instance;
}

void BM_IsDateLine(benchmark::State& state) {
    const Lines& in = lines();
    // Argument 1 picks "01" and any other value "03". The match text is made once, outside the
    // timing.
    const std::string match = ta::match_text(state.range(0) == 1 ? "01" : "03");
    for (auto _ : state) {
        std::size_t found = 0;
        for (std::string_view line : in.all) found += ta::is_date_line(line, match) ? 1u : 0u;
        benchmark::DoNotOptimize(found);
    }
    // One iteration goes through the whole list, so the item rate reads as lines per second, not
    // passes per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.all.size()));
    state.SetBytesProcessed(state.iterations() * in.bytes);
}
BENCHMARK(BM_IsDateLine)->Arg(1)->Arg(3);

void BM_IsDisconnectLine(benchmark::State& state) {
    const Lines& in = lines();
    for (auto _ : state) {
        std::size_t found = 0;
        for (std::string_view line : in.all) found += ta::is_disconnect_line(line) ? 1u : 0u;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.all.size()));
}
BENCHMARK(BM_IsDisconnectLine);

void BM_DayText(benchmark::State& state) {
    const Lines& in = lines();
    for (auto _ : state) {
        std::size_t length = 0;
        // Adding up the sizes gives each returned text a use, so the calls can't be dropped as
        // dead code.
        for (std::string_view line : in.disconnect) length += ta::day_text(line, 1).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.disconnect.size()));
}
BENCHMARK(BM_DayText);

void BM_ElapsedTime(benchmark::State& state) {
    const Lines& in = lines();
    for (auto _ : state) {
        float sum = 0;
        for (std::string_view line : in.disconnect) sum += ta::elapsed_time(line).seconds;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.disconnect.size()));
}
BENCHMARK(BM_ElapsedTime);

// The same fields found and read eight bytes at a time.
void BM_ElapsedTimeScanned(benchmark::State& state) {
    // Takes the same lines as BM_ElapsedTime and sums the same member, so the two rates compare
    // directly.
    const Lines& in = lines();
    for (auto _ : state) {
        float sum = 0;
        for (std::string_view line : in.disconnect)
            sum += ta::quick::elapsed_time_of_field(ta::quick::elapsed_time_field(line)).seconds;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.disconnect.size()));
}
BENCHMARK(BM_ElapsedTimeScanned);

// The elapsed times of the generated records, so that the carries come as
// irregularly as in a real log, added by the rule or by its quick form.
template <void (*add)(ta::TimeTotals&, const ta::ElapsedTime&) noexcept>
void add_every_record(benchmark::State& state) {
    // Parsed before the loop so that only the adding is timed.
    std::vector<ta::ElapsedTime> records;
    for (std::string_view line : lines().disconnect) records.push_back(ta::elapsed_time(line));
    for (auto _ : state) {
        // Starts afresh in each iteration, so every pass meets the same carries and the sums don't
        // grow with the iteration count.
        ta::TimeTotals totals;
        for (const ta::ElapsedTime& record : records) add(totals, record);
        benchmark::DoNotOptimize(totals);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
// The rule is a template argument, not a run-time pointer, so the compiler knows the callee and
// may inline it.
void BM_AddToTotals(benchmark::State& state) { add_every_record<ta::add_to_totals>(state); }
BENCHMARK(BM_AddToTotals);
void BM_AddToTotalsWithoutBranches(benchmark::State& state) {
    add_every_record<ta::quick::add_to_totals>(state);
}
BENCHMARK(BM_AddToTotalsWithoutBranches);

void BM_TextValue(benchmark::State& state) {
    // Besides plain digits, this covers a leading space, a colon on either side and an empty text.
    const std::string_view texts[] = {"05", " 5", "59", "00", "1:", ":5", ""};
    for (auto _ : state) {
        float sum = 0;
        for (std::string_view text : texts) sum += ta::text_value(text);
        benchmark::DoNotOptimize(sum);
    }
    // The 7 is the number of entries in texts and has to change with it.
    state.SetItemsProcessed(state.iterations() * 7);
}
BENCHMARK(BM_TextValue);

}  // namespace

BENCHMARK_MAIN();
