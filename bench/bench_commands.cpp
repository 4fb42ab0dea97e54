// The whole plot command (clear, measure, scale, trace, labels, title, grid) on surfaces
// of the window's layout size, to set beside the curve floor of bench_plot.cpp.
#include "app/plot_look.h"
#include "commands/commands.h"

#include <benchmark/benchmark.h>

using namespace telvaro;

namespace {

// The window's two surfaces at a device pixel ratio of state.range(0) / 100.
void BM_PlotCommand(benchmark::State& state) {
    const double ratio = double(state.range(0)) / 100;
    Surface frmMain(792, 541, Rgb(192, 192, 192), ratio);
    frmMain.SetForeColor(Rgb(0, 0, 128));
    frmMain.SetAutoRedraw(true);
    Surface picDiagram(677, 261, Rgb(239, 239, 222), ratio);
    picDiagram.setPlacement({1200, 3480, 10215, 3975});
    PlotSettings settings;
    AssignPlotDefaults(settings);
    for (auto _ : state) {
        cmdPlot_Click(frmMain, picDiagram, settings);
        benchmark::DoNotOptimize(picDiagram.screen().constBits());
        benchmark::DoNotOptimize(frmMain.screen().constBits());
    }
}
// At 1, and at 1.5, where every line is stepped on the device grid.
BENCHMARK(BM_PlotCommand)->Arg(100)->Arg(150)->ArgName("ratio%");

// The same at 1 in the legacy look (hc:0) and in the high-contrast look (hc:1), side by
// side: the curves dashed and two pixels wide.
void BM_PlotCommandLook(benchmark::State& state) {
    const std::optional<HighContrastLook> look =
        state.range(0) ? std::optional(MakeHighContrastLook(Ground::Light)) : std::nullopt;
    Surface frmMain(792, 541, look ? Colour(look->back & 0xffffffu) : Rgb(192, 192, 192), 1);
    frmMain.SetForeColor(look ? Colour(look->text & 0xffffffu) : Rgb(0, 0, 128));
    frmMain.SetAutoRedraw(true);
    Surface picDiagram(677, 261, PlotGround(look), 1);
    picDiagram.setPlacement({1200, 3480, 10215, 3975});
    PlotSettings settings;
    AssignPlotDefaults(settings);
    WearPlotLook(settings, look);
    for (auto _ : state) {
        cmdPlot_Click(frmMain, picDiagram, settings);
        benchmark::DoNotOptimize(picDiagram.screen().constBits());
        benchmark::DoNotOptimize(frmMain.screen().constBits());
    }
}
BENCHMARK(BM_PlotCommandLook)->Arg(0)->Arg(1)->ArgName("hc");

} // namespace
