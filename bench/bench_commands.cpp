// The whole plot command (clear, measure, scale, trace, labels, title, grid) on surfaces
// of the window's layout size, to set beside the curve floor of bench_plot.cpp.
#include "commands/commands.h"

#include <benchmark/benchmark.h>

using namespace telvaro;

namespace {

void BM_PlotCommand(benchmark::State& state) {
    Surface frmMain(792, 541, Rgb(192, 192, 192));
    frmMain.SetForeColor(Rgb(0, 0, 128));
    frmMain.SetAutoRedraw(true);
    Surface picDiagram(677, 261, Rgb(239, 239, 222));
    picDiagram.setPlacement({1200, 3480, 10215, 3975});
    PlotSettings settings;
    AssignPlotDefaults(settings);
    for (auto _ : state) {
        cmdPlot_Click(frmMain, picDiagram, settings);
        benchmark::DoNotOptimize(picDiagram.screen().constBits());
        benchmark::DoNotOptimize(frmMain.screen().constBits());
    }
}
BENCHMARK(BM_PlotCommand);

} // namespace
