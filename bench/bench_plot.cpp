// The plot core (AutoScale and PlotCurves at n = 677) next to the floor it cannot beat:
// the same curve values computed with nothing drawn.
#include "plot/auto_scale.h"
#include "plot/curves.h"
#include "plot/plot_curves.h"
#include "plot/plot_settings.h"
#include "plot/sampling.h"

#include <benchmark/benchmark.h>

using namespace telvaro;

namespace {

constexpr int N = 677;

void BM_CurveFloor(benchmark::State& state) {
    // Every value the two procedures need, twice over: once to scale, once to draw.
    for (auto _ : state) {
        double sum = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const float step = SampleStep(0.0, 4.0, N);
            for (int k = 1; k <= 3; ++k) {
                for (int i = 0; i < N; ++i) {
                    sum += CurveValue(k, SampleX(step, i, 0.0));
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CurveFloor);

void BM_PlotCore(benchmark::State& state) {
    PlotSettings settings;
    AssignPlotDefaults(settings);
    Surface pic(677, 261, Rgb(239, 239, 222));
    for (auto _ : state) {
        pic.SetScaleMode(ScaleMode::Pixels);
        AutoScale(pic, settings, settings.xMin, settings.xMax, N);
        PlotCurves(pic, settings, settings.xMin, settings.xMax, N);
        benchmark::DoNotOptimize(pic.screen().constBits());
    }
}
BENCHMARK(BM_PlotCore);

} // namespace
