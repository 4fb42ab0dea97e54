// The plot and clear commands: what "Print Pl&ots" and "&Clear Plots" do when clicked.
#pragma once

#include "plot/plot_settings.h"
#include "surface/surface.h"

namespace telvaro {

// Clears the plot area, measures its width in pixels as the sample count, scales and
// traces the curves, prints the labels and the title on the window over any earlier ones,
// and draws the grid on top. The plot area is drawn on its screen only.
void cmdPlot_Click(Surface& frmMain, Surface& picDiagram, PlotSettings& settings);

// Repaints the plot area from its persistent image, clears the window's printed text and
// draws the grid in the scale the plot area has; the scale and yLabelWidth are kept.
void cmdClear_Click(Surface& frmMain, Surface& picDiagram, PlotSettings& settings);

} // namespace telvaro
