// The numeric axis labels, printed on the window around the plot area.
#pragma once

#include "plot/plot_settings.h"
#include "surface/surface.h"

#include <cstdint>

namespace telvaro {

// The value label i of an axis shows, from picDiagram's current scale: ScaleLeft (ScaleTop)
// plus i steps of ScaleWidth / (gridCountX - 1) (ScaleHeight / (gridCountY - 1)), the step
// rounded to single precision and the sum formed in double. Label 0 is the left (top) end;
// label gridCount - 1 the right (bottom) one. Whatever else tells the range uses these, so
// it says what the labels print.
double XAxisLabelValue(const Surface& picDiagram, const PlotSettings& settings, std::int32_t i);
double YAxisLabelValue(const Surface& picDiagram, const PlotSettings& settings, std::int32_t i);

// Prints the x values under picDiagram's outer rectangle, each centred on its grid
// position, and the y values left of it, right-aligned one "." width from its edge, in
// frmMain's own colour and font. Values come from picDiagram's current scale. Raises
// settings.yLabelWidth to the widest y label; never lowers it.
void DrawAxisLabels(Surface& frmMain, const Surface& picDiagram, PlotSettings& settings);

} // namespace telvaro
