// Which samples the last curve tracing drew, so that a value can be read back from the
// very pixel column it was drawn in.
#pragma once

#include "plot/plot_settings.h"
#include "surface/surface.h"

#include <array>
#include <cstdint>
#include <optional>

namespace telvaro {

// What one run of the curve tracing drew: its x range, its sample count and the curves it
// traced. Kept apart from PlotSettings, which may change after the plot was drawn.
struct TracedCurves {
    double xMin = 0;
    double xMax = 0;
    std::int32_t n = 0;
    std::array<bool, 4> traced{}; // indexed by curve number 1..3
};

// The curves that PlotCurves(picDiagram, settings, xMin, xMax, n) draws.
TracedCurves TracedBy(const PlotSettings& settings, std::int32_t n);

// The value of curve k (1..3) at the first of its traced samples that picDiagram draws in
// pixel column `column`, as the 32-bit float the tracing handed to the surface; nullopt
// when curve k was not traced or none of its samples falls in that column. picDiagram
// must still have the scale the tracing drew in.
std::optional<float> TracedSampleInColumn(const Surface& picDiagram, const TracedCurves& t, int k,
                                          int column);

// The index i of that sample (its x is SampleX(SampleStep(...), i, xMin)); nullopt when
// there is none.
std::optional<std::int32_t> TracedSampleIndexInColumn(const Surface& picDiagram,
                                                      const TracedCurves& t, int k, int column);

} // namespace telvaro
