// Line reading on a call log of the usual shape, made once per run in a
// temporary directory and read from the file cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "timeacct/file_table.hpp"
#include "timeacct/record_rules.hpp"

namespace {

using namespace tollog::timeacct;

constexpr std::size_t kLogBytes = std::size_t{64} << 20;

// A call log of records for months 1 to 12: a date line, two to six
// further lines and a disconnect line each, with CR LF line ends.
class CallLog {
public:
    CallLog() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tollog-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        std::mt19937 random(1987);
        auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const char* further[] = {"CONNECT 2400", "Wirestride node ready, please log on", "Logon accepted",
                                 "Session reference 0123456789", "Mail checked, no new messages"};
        std::ofstream out(std::string(kCallLogName), std::ios::binary);
        std::string text;
        char line[96];
        while (bytes_ < kLogBytes) {
            text.clear();
            std::snprintf(line, sizeof line, "%d/%02d/87 %02d:%02d:%02d\r\n", number(1, 12), number(1, 28),
                          number(0, 23), number(0, 59), number(0, 59));
            text += line;
            for (int i = number(2, 6); i > 0; --i) text += std::string(further[number(0, 4)]) + "\r\n";
            std::snprintf(line, sizeof line, "D %05d 00:%02d:%02d:%02d\r\n", number(0, 99999), number(0, 2),
                          number(0, 59), number(0, 59));
            text += line;
            out << text;
            bytes_ += text.size();
        }
    }
    ~CallLog() {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    std::size_t bytes() const noexcept { return bytes_; }

private:
    std::filesystem::path dir_;
    std::size_t bytes_ = 0;
};

const CallLog& call_log() {
    static const CallLog log;
    return log;
}

void count_bytes(benchmark::State& state, const CallLog& log) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.bytes()));
}

// Every line read, as a loop over end of file and read line does it.
void EveryLine(benchmark::State& state) {
    const CallLog& log = call_log();
    for (auto _ : state) {
        FileTable files;
        files.open_for_reading(kCallLogName, kReadChannel);
        std::size_t length = 0;
        while (!files.end_of_file(kReadChannel)) length += files.read_line(kReadChannel).size();
        benchmark::DoNotOptimize(length);
    }
    count_bytes(state, log);
}
BENCHMARK(EveryLine)->Unit(benchmark::kMillisecond);

// The record scan of one month: date lines found by their first byte, then
// the disconnect line, its elapsed time added up.
void MonthRecords(benchmark::State& state) {
    const CallLog& log = call_log();
    for (auto _ : state) {
        FileTable files;
        files.open_for_reading(kCallLogName, kReadChannel);
        TimeTotals totals;
        while (const auto line = files.next_line_starting_with(kReadChannel, "3")) {
            if (!is_date_line(*line, "3")) continue;
            const auto disconnect = files.next_line_starting_with(kReadChannel, "D");
            if (!disconnect) break;
            add_to_totals(totals, elapsed_time(*disconnect));
        }
        benchmark::DoNotOptimize(totals);
    }
    count_bytes(state, log);
}
BENCHMARK(MonthRecords)->Unit(benchmark::kMillisecond);

// Every disconnect line, as the per-node listing reads a monthly log.
void DisconnectLines(benchmark::State& state) {
    const CallLog& log = call_log();
    for (auto _ : state) {
        FileTable files;
        files.open_for_reading(kCallLogName, kReadChannel);
        TimeTotals totals;
        while (const auto line = files.next_line_starting_with(kReadChannel, "D"))
            add_to_totals(totals, elapsed_time(*line));
        benchmark::DoNotOptimize(totals);
    }
    count_bytes(state, log);
}
BENCHMARK(DisconnectLines)->Unit(benchmark::kMillisecond);

}  // namespace
