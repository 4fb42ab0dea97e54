// What the plot area shows, in words: its accessible description, which a screen reader
// reads in place of the picture.
#pragma once

#include "plot/plot_settings.h"
#include "surface/surface.h"

#include <QString>

namespace telvaro {

// The plot area as a plot has left it: the shown curves by number and colour name, then
// the x range from the left label to the right one and the y range from the bottom label
// to the top one, each as the axis labels print it from picDiagram's current scale:
// "Curves 1 red, 2 blue, 3 teal; x 0.00 to 4.00; y -0.74 to 21.34".
QString DiagramDescription(const PlotSettings& settings, const Surface& picDiagram);

// The plot area before the first plot and after a clear.
QString EmptyGridDescription();

// A description followed by the sentence that tells the plot area's keys:
// "<description>. Arrow keys move a crosshair, Home, End, Page Up and Page Down take it to
// the edges, 1, 2 and 3 put it on a curve, and Escape hides it. Space plays the curve as a
// tone, high for high values, from the crosshair to the right edge, and any key stops it."
QString WithCrosshairKeys(const QString& description);

} // namespace telvaro
