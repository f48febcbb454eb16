// The terminal layer's painter: the bytes for a changed screen.
#include <benchmark/benchmark.h>

#include <string_view>

#include "terminal/painting/frame.hpp"
#include "terminal/painting/painter.hpp"
#include "terminal/terminfo/capabilities.hpp"

namespace {

using namespace tollog::terminal;

void put(Frame& frame, int row, int column, std::string_view text, std::uint8_t attribute) {
    for (char c : text) frame.at(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
}

// Something like the report's screen: a blue screen, a brown box with a
// frame, blue-on-white texts.
Frame report_screen() {
    Frame frame;
    for (Cell& cell : frame.cells) cell = Cell{' ', 0x1F};
    for (int r = 6; r <= 21; ++r)
        for (int c = 16; c <= 69; ++c)
            frame.at(r, c) = Cell{(r == 6 || r == 21) ? std::uint8_t{205} : std::uint8_t{' '}, 0x6F};
    put(frame, 8, 31, "Wirestride Time Recorder", 0xF1);
    put(frame, 11, 27, "What month (01..12).....? 03", 0xF1);
    put(frame, 13, 27, "The first date was......3-01", 0xF1);
    put(frame, 15, 27, "The last date was.......3-31", 0xF1);
    put(frame, 17, 27, "Total time...Hours: 12 Min: 5 Sec: 30", 0xF1);
    return frame;
}

Capabilities capabilities(std::int64_t colours) {
    Capabilities c;
    c.colours = colours == 0   ? ColourDepth::Ansi16
                : colours == 1 ? ColourDepth::Palette256
                               : ColourDepth::TrueColour;
    return c;
}

// The refresh after one record: two digits of the seconds change.
void BM_PaintTotalsChange(benchmark::State& state) {
    const Painter painter(capabilities(state.range(0)));
    const Frame shown = report_screen();
    Frame next = shown;
    put(next, 17, 62, "31", 0xF1);
    const Viewport viewport;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = painter.paint(&shown, next, viewport);
        bytes += out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes/paint"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PaintTotalsChange)->Arg(0)->Arg(2);

// Nothing changed: the cost of finding that out.
void BM_PaintNoChange(benchmark::State& state) {
    const Painter painter(capabilities(0));
    const Frame shown = report_screen();
    const Viewport viewport;
    for (auto _ : state) benchmark::DoNotOptimize(painter.paint(&shown, shown, viewport));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintNoChange);

// The whole screen, as after a clear or at the first paint.
void BM_PaintWholeScreen(benchmark::State& state) {
    const Painter painter(capabilities(state.range(0)));
    const Frame next = report_screen();
    const Viewport viewport;
    for (auto _ : state) benchmark::DoNotOptimize(painter.paint(nullptr, next, viewport));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintWholeScreen)->Arg(0)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
