// What a copy takes out of the plot area: its picture as the screen shows it, and the
// samples the curves were drawn with as text a spreadsheet pastes into columns.
#pragma once

#include "plot/traced_samples.h"
#include "surface/surface.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace telvaro {

// The plot area's inner area as its screen shows it, at its device pixel ratio (677 x 261
// device pixels at 1, 1354 x 522 at 2), the ratio also recorded as the image's dots per
// meter (96 dpi times the ratio), so that a paste that knows of it shows the logical size.
// toggleDrawnOver, when given, draws what lies over the diagram with the XOR pen (the
// crosshair) once more: it is called before the picture is taken and again after, so the
// picture is of the diagram alone and the screen ends as it was, pixel for pixel.
QImage PlotPicture(Surface& picDiagram, const std::function<void()>& toggleDrawnOver = {});

// The samples of the plot now on the screen as tab-separated lines: a header "x", then
// "curve k" for each traced curve, then one line per pixel column from left to right with
// the x of the sample drawn in it and each traced curve's value there (an empty cell where
// a curve has no sample in that column). Numbers with ten significant digits, read back
// to 5e-10 relative, ASCII digits and '-', the default locale's decimal separator and no
// grouping; lines end in '\n'. nullopt when there is no plot (traced is nullopt).
// picDiagram must still have the scale the curves were traced in.
// One number of the copied values: ten significant digits with that decimal separator.
QString CopyNumber(double v, const QString& separator);

std::optional<QString> PlotValues(const Surface& picDiagram,
                                  const std::optional<TracedCurves>& traced);

} // namespace telvaro
