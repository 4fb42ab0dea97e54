// The dotted grid and the minor tick marks over the plot area, in whatever scale it has.
#pragma once

#include "plot/plot_settings.h"
#include "surface/surface.h"

namespace telvaro {

// Draws on the screen only (AutoRedraw is switched off first), so any repaint of the plot
// area takes the grid away again. Leaves DrawStyle solid and ForeColor = axisColour;
// DrawMode and DrawWidth are used as they stand.
void DrawGrid(Surface& picDiagram, const PlotSettings& settings);

} // namespace telvaro
