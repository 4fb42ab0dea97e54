// Traces each shown curve on the plot area as one polyline, a sample per pixel column.
#pragma once

#include "plot/plot_settings.h"
#include "surface/surface.h"

#include <cstdint>

namespace telvaro {

// Draws curve 1 through samples 0 .. n and curves 2 and 3 through 0 .. n - 1, each in its
// colour, the settings' curve width (1 unless a look says otherwise) and, where the
// settings give one, its style (else whatever style the plot area has), in whatever mode
// and persistence the plot area has; leaves DrawWidth 1. Coordinates reach the surface as 32-bit
// floats.
void PlotCurves(Surface& picDiagram, const PlotSettings& settings, const double& xMin,
                const double& xMax, std::int32_t n);

} // namespace telvaro
