// Line reading over generated logs: every line, the record scan's way
// through a call log, the listing's disconnect lines, and the reader by
// buffer size and scan width.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <filesystem>
#include <string>

#include "bench_files.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/line_parts.hpp"
#include "timeacct/line_reader.hpp"

namespace {

using tollog::bench::LogKind;
using tollog::bench::LogOptions;
using tollog::bench::TemporaryLog;
using namespace tollog::timeacct;

// Counts the bytes of each line it is handed.
struct Length {
    std::size_t bytes = 0;
    void whole(std::string_view line) { bytes += line.size(); }
    bool piece(std::string_view text) {
        bytes += text.size();
        return true;
    }
    void end() {}
};

LineReader reader_of(const TemporaryLog& log, std::size_t buffer = kReadBufferSize,
                     ScanWidth width = widest_scan_width()) {
    std::filesystem::current_path(log.folder());
    return LineReader(FileDescriptor(::open(log.name().c_str(), O_RDONLY | O_CLOEXEC)), log.name(), buffer,
                      width);
}

void every_line(benchmark::State& state, const TemporaryLog& log) {
    std::int64_t lines = 0;
    for (auto _ : state) {
        LineReader reader = reader_of(log);
        Length length;
        while (!reader.at_end()) {
            reader.take_line(length);
            ++lines;
        }
        benchmark::DoNotOptimize(length.bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.bytes()));
    state.SetItemsProcessed(lines);
}

void BM_EveryLineCallLog(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::CallLog, 11, 64u << 20, 3});
    every_line(state, log);
}
BENCHMARK(BM_EveryLineCallLog)->Unit(benchmark::kMillisecond);

void BM_EveryLineMonthlyLog(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::MonthlyLog, 12, 64u << 20, 3});
    every_line(state, log);
}
BENCHMARK(BM_EveryLineMonthlyLog)->Unit(benchmark::kMillisecond);

// The record scan's way through a call log: the next line that begins with
// the month's digit, then the next that begins with "D", and so on; the
// other lines are passed over unread. By scan width.
void BM_SeekRecords(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::CallLog, 14, 64u << 20, 3});
    const auto width = static_cast<ScanWidth>(state.range(0));
    std::int64_t records = 0;
    for (auto _ : state) {
        LineReader reader = reader_of(log, kReadBufferSize, width);
        Length length;
        while (reader.seek('3')) {
            reader.take_line(length);
            if (!reader.seek('D')) break;
            reader.take_line(length);
            ++records;
        }
        benchmark::DoNotOptimize(length.bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.bytes()));
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_SeekRecords)
    ->Arg(static_cast<int>(ScanWidth::scalar))
    ->Arg(static_cast<int>(ScanWidth::sse2))
    ->Arg(static_cast<int>(ScanWidth::avx2))
    ->Arg(static_cast<int>(ScanWidth::avx512))
    ->Unit(benchmark::kMillisecond);

// The listing's reading: the code and the field of every disconnect line.
void BM_DisconnectParts(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::MonthlyLog, 15, 64u << 20, 3});
    std::int64_t lines = 0;
    for (auto _ : state) {
        LineReader reader = reader_of(log);
        DisconnectParts parts;
        std::size_t length = 0;
        while (reader.seek('D')) {
            parts.clear();
            reader.take_line(parts);
            length += parts.code().size() + parts.field().size();
            ++lines;
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.bytes()));
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_DisconnectParts)->Unit(benchmark::kMillisecond);

// The reader by the size of its buffer (KiB): a buffer that stays in the
// processor's cache is read into faster, and one read costs a system call.
void BM_BufferSize(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::CallLog, 13, 64u << 20, 3});
    const std::size_t buffer = static_cast<std::size_t>(state.range(0)) * 1024;
    for (auto _ : state) {
        LineReader reader = reader_of(log, buffer);
        Length length;
        while (reader.seek('3')) reader.take_line(length);
        benchmark::DoNotOptimize(length.bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.bytes()));
}
BENCHMARK(BM_BufferSize)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
