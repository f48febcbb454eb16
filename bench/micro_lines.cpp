// Line reading: the file table's read_line over a generated call log.
#include <benchmark/benchmark.h>

#include "bench_files.hpp"
#include "timeacct/file_table.hpp"

namespace {

using tollog::bench::LogKind;
using tollog::bench::LogOptions;
using tollog::bench::TemporaryLog;
using tollog::timeacct::FileTable;
using tollog::timeacct::kReadChannel;

void read_every_line(benchmark::State& state, const TemporaryLog& log) {
    std::int64_t lines = 0;
    for (auto _ : state) {
        FileTable files;
        files.open_for_reading(log.path(), kReadChannel);
        std::size_t length = 0;
        while (!files.end_of_file(kReadChannel)) {
            length += files.read_line(kReadChannel).size();
            ++lines;
        }
        benchmark::DoNotOptimize(length);
        files.close(kReadChannel);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.bytes()));
    state.SetItemsProcessed(lines);
}

void BM_ReadLineCallLog(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::CallLog, 11, 64u << 20, 3});
    read_every_line(state, log);
}
BENCHMARK(BM_ReadLineCallLog)->Unit(benchmark::kMillisecond);

void BM_ReadLineMonthlyLog(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::MonthlyLog, 12, 64u << 20, 3});
    read_every_line(state, log);
}
BENCHMARK(BM_ReadLineMonthlyLog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
