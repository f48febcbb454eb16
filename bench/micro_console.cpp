// The console's print path, as a text field uses it: move the cursor, print
// a short line; and the report's figures after each record, shown at once
// and held back by a field group.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "null_screen.hpp"
#include "screenkit/console.hpp"
#include "screenkit/number_text.hpp"
#include "screenkit/text_field.hpp"
#include "terminal/terminal.hpp"

namespace {

using tollog::bench::NullScreen;
using tollog::screenkit::Console;

void BM_MoveAndPrintLine(benchmark::State& state) {
    NullScreen screen;
    Console console(screen, screen);
    console.set_colours(1, 15);
    for (auto _ : state) {
        console.move_cursor(17, 46);
        console.print_line(" 12 Min: 5 Sec: 30");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveAndPrintLine);

// The whole refresh of the report: three texts, the totals built from
// number texts.
void BM_ReportRefresh(benchmark::State& state) {
    NullScreen screen;
    Console console(screen, screen);
    console.set_colours(1, 15);
    float seconds = 0;
    for (auto _ : state) {
        using tollog::screenkit::number_text;
        console.move_cursor(17, 46);
        console.print_line(number_text(123) + " Min:" + number_text(45) + " Sec:" + number_text(seconds));
        console.move_cursor(13, 50);
        console.print_line("3-01");
        console.move_cursor(15, 50);
        console.print_line("3-31");
        seconds = seconds < 59 ? seconds + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReportRefresh);

// The report's step after a record while its figures stay on their rows:
// the totals text set, the dates unchanged, the step held back.
void BM_FieldGroupHeldStep(benchmark::State& state) {
    NullScreen screen;
    Console console(screen, screen);
    console.set_colours(1, 15);
    tollog::screenkit::FieldGroup figures({{17, 46}, {13, 50}, {15, 50}});
    figures.set(1, "3-01");
    figures.set(2, "3-31");
    std::string totals;
    float seconds = 0;
    for (auto _ : state) {
        totals.clear();
        tollog::screenkit::append_number_text(totals, 123);
        totals.append(" Min:");
        tollog::screenkit::append_number_text(totals, 45);
        totals.append(" Sec:");
        tollog::screenkit::append_number_text(totals, seconds);
        figures.set(0, totals);
        figures.step(console);
        seconds = seconds < 59 ? seconds + 1 : 0;
    }
    figures.show_held(console);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldGroupHeldStep);

// The same through the real terminal layer (throttled paints) to /dev/null.
void BM_MoveAndPrintLineToTerminal(benchmark::State& state) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    {
        tollog::terminal::Terminal terminal(null_fd, null_fd);
        Console console(terminal, terminal);
        console.set_colours(1, 15);
        float seconds = 0;
        for (auto _ : state) {
            console.move_cursor(17, 46);
            console.print_line(tollog::screenkit::number_text(seconds));
            seconds = seconds < 59 ? seconds + 1 : 0;
        }
    }
    ::close(null_fd);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveAndPrintLineToTerminal);

void BM_ClearScreen(benchmark::State& state) {
    NullScreen screen;
    Console console(screen, screen);
    for (auto _ : state) console.clear_screen();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClearScreen);

}  // namespace

BENCHMARK_MAIN();
