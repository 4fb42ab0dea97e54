// Finds the y range of the shown curves and sets the plot area's user scale to it.
#pragma once

#include "plot/plot_settings.h"
#include "surface/surface.h"

#include <cstdint>

namespace telvaro {

// Samples i = 1 .. n - 1 of every shown curve, seeded with Curve1(xMin), and sets
// Scale (xMin, maximum)-(xMax, minimum) on picDiagram. Where the search leaves no
// height (n <= 1, no curve shown, or a flat curve) the scale is opened around the
// value found, so the plot area never gets a zero-height scale.
void AutoScale(Surface& picDiagram, const PlotSettings& settings, const double& xMin,
               const double& xMax, std::int32_t n);

} // namespace telvaro
