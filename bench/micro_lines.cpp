// Line reading over generated logs: every line, the record scan's way
// through a call log, the listing's disconnect lines, and the reader by
// buffer size and search width.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <filesystem>
#include <string>

#include "bench_files.hpp"
#include "timeacct/file_table.hpp"
#include "timeacct/line_parts.hpp"
#include "timeacct/line_source.hpp"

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

LineSource reader_of(const TemporaryLog& log, std::size_t buffer = kReadBufferSize,
                     SearchWidth width = widest_search_width()) {
    std::filesystem::current_path(log.folder());
    return LineSource(FileDescriptor(::open(log.name().c_str(), O_RDONLY | O_CLOEXEC)), log.name(),
                      {buffer, width});
}

void every_line(benchmark::State& state, const TemporaryLog& log) {
    std::int64_t lines = 0;
    for (auto _ : state) {
        LineSource reader = reader_of(log);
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
// other lines are passed over unread. By search width.
void BM_SeekRecords(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::CallLog, 14, 64u << 20, 3});
    const auto width = static_cast<SearchWidth>(state.range(0));
    std::int64_t records = 0;
    for (auto _ : state) {
        LineSource reader = reader_of(log, kReadBufferSize, width);
        Length length;
        while (reader.take_next('3', length)) {
            if (!reader.take_next('D', length)) break;
            ++records;
        }
        benchmark::DoNotOptimize(length.bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.bytes()));
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_SeekRecords)
    ->Arg(static_cast<int>(SearchWidth::scalar))
    ->Arg(static_cast<int>(SearchWidth::sse2))
    ->Arg(static_cast<int>(SearchWidth::avx2))
    ->Unit(benchmark::kMillisecond);

// The listing's reading: the code and the field of every disconnect line.
void BM_DisconnectParts(benchmark::State& state) {
    static const TemporaryLog log(LogOptions{LogKind::MonthlyLog, 15, 64u << 20, 3});
    std::int64_t lines = 0;
    for (auto _ : state) {
        LineSource reader = reader_of(log);
        DisconnectParts parts;
        std::size_t length = 0;
        for (;;) {
            const auto found = reader.wanted_lines('D');
            for (const LineSpan& line : found) {
                const DisconnectParts::Parts whole = DisconnectParts::of({line.data, line.size});
                length += whole.code.size() + whole.field.size();
            }
            lines += static_cast<std::int64_t>(found.size());
            if (!found.empty()) continue;
            parts.clear();
            if (!reader.take_next('D', parts)) break;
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
        LineSource reader = reader_of(log, buffer);
        Length length;
        while (reader.take_next('3', length)) {
        }
        benchmark::DoNotOptimize(length.bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.bytes()));
}
BENCHMARK(BM_BufferSize)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
