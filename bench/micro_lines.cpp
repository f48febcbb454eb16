// Line reading: the file table's read_line over a generated call log.
#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <filesystem>

#include "bench_files.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/line_reader.hpp"

namespace {

using tollog::bench::LogKind;
using tollog::bench::LogOptions;
using tollog::bench::TemporaryLog;
using tollog::timeacct::FileTable;
using tollog::timeacct::kReadChannel;

void read_every_line(benchmark::State& state, const TemporaryLog& log) {
    std::filesystem::current_path(log.folder());
    std::int64_t lines = 0;
    for (auto _ : state) {
        FileTable files;
        files.open_for_reading(log.name(), kReadChannel);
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

// The record scan's way through a call log: the next line that begins with
// the month's digit, then the next that begins with "D", and so on; the
// other lines are passed over unread.
void BM_ReadLineStartingWith(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::CallLog, 14, 64u << 20, 3});
    std::filesystem::current_path(log.folder());
    std::int64_t records = 0;
    for (auto _ : state) {
        FileTable files;
        files.open_for_reading(log.name(), kReadChannel);
        std::string_view next = "3";
        while (const auto line = files.next_line_starting_with(kReadChannel, next)) {
            benchmark::DoNotOptimize(line->size());
            if (next == "D") ++records;
            next = next == "3" ? "D" : "3";
        }
        files.close(kReadChannel);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.bytes()));
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_ReadLineStartingWith)->Unit(benchmark::kMillisecond);

// The line reader alone, by the size of its buffer (KiB): a buffer that
// stays in the processor's cache is read into faster.
void BM_LineReaderBufferSize(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::CallLog, 13, 64u << 20, 3});
    std::filesystem::current_path(log.folder());
    const std::size_t buffer = static_cast<std::size_t>(state.range(0)) * 1024;
    for (auto _ : state) {
        tollog::timeacct::LineReader reader(
            tollog::timeacct::FileDescriptor(::open(log.name().c_str(), O_RDONLY)), log.name(), buffer);
        std::size_t length = 0;
        while (!reader.at_end()) length += reader.read_line().size();
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.bytes()));
}
BENCHMARK(BM_LineReaderBufferSize)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
