// What the plot area shows, in words: its accessible description, which a screen reader
// reads in place of the picture.
#pragma once

#include "plot/plot_settings.h"
#include "plot/traced_features.h"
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

// The chart's name from its axis titles: "<y title> against <x title>".
QString ChartName(const QString& yTitle, const QString& xTitle);

// What the traced curves do, in short sentences: each curve's lowest and highest sample and
// where, then where each two curves cross (the first five, and how many more), numbers as
// the readout says them, x in MHz and values in dB:
// "Curve 1 is lowest at 0.496 MHz, at -0.74 dB. It is highest at 4 MHz, at 16.473 dB.
//  ... Curves 1 and 2 cross at 0.1, 0.2, 0.3, 0.4 and 0.5 MHz, and 3 more times.
//  Curves 1 and 3 do not cross."
QString DiagramSummary(const TracedCurves& traced, const TracedFeatures& features);

// A description followed by the sentences that tell the plot area's keys:
// "<description>. Arrow keys move a crosshair, Home, End, Page Up and Page Down take it to
// the edges, 1, 2 and 3 put it on a curve, and Escape hides it. Space plays the curve as a
// tone, high for high values, from the crosshair to the right edge, and any key stops it.
// Right and left bracket go to the next and the previous peak or valley, period and comma
// to the next and the previous crossing, G and Shift+G to the next and the previous grid
// line. T opens a table of the values."
QString WithCrosshairKeys(const QString& description);

} // namespace telvaro
