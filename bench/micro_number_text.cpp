// Number text: whole numbers as the refresh after every record makes them,
// and a few that take the general path.
#include <benchmark/benchmark.h>

#include "screenkit/number_text.hpp"

namespace {

using tollog::screenkit::number_text;

void BM_NumberTextWhole(benchmark::State& state) {
    const float limit = static_cast<float>(state.range(0));
    float value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(number_text(value));
        value = value + 1 < limit ? value + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberTextWhole)->Arg(60)->Arg(1000000);

void BM_NumberTextFraction(benchmark::State& state) {
    const float values[] = {0.5f, -1.25f, 3.1415926f, 1e-3f, 12345678.0f, 1e20f};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(number_text(values[i]));
        i = (i + 1) % 6;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberTextFraction);

}  // namespace

BENCHMARK_MAIN();
