// The numeric axis labels, printed on the window around the plot area.
#pragma once

#include "plot/plot_settings.h"
#include "surface/surface.h"

namespace telvaro {

// Prints the x values under picDiagram's outer rectangle, each centred on its grid
// position, and the y values left of it, right-aligned one "." width from its edge, in
// frmMain's own colour and font. Values come from picDiagram's current scale. Raises
// settings.yLabelWidth to the widest y label; never lowers it.
void DrawAxisLabels(Surface& frmMain, const Surface& picDiagram, PlotSettings& settings);

} // namespace telvaro
