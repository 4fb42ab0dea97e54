// The vertical axis title, written downward one character per line left of the y labels.
#pragma once

#include "plot/plot_settings.h"
#include "surface/surface.h"

namespace telvaro {

// Prints settings.yTitle on frmMain at 12 points from 4200 twips down, each character
// centred on one vertical line placed by picDiagram's Left and settings.yLabelWidth.
// Leaves frmMain's FontSize at 8, also for an empty title.
void DrawYTitle(Surface& frmMain, const Surface& picDiagram, const PlotSettings& settings);

} // namespace telvaro
