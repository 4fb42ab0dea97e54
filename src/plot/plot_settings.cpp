/*
 * Overwrites the caller's plot settings in place with constants, so a later call discards any
 * range, colours or title set since.
 */
#include "plot_settings.h"

namespace telvaro {

void AssignPlotDefaults(PlotSettings& s) {
    s.xMin = 0.0;
    s.xMax = 4.0;
    // Slots 0 and 4 to 6 of both arrays stay untouched.
    for (int k = 1; k <= 3; ++k) {
        s.curveShown[k] = -1; // all bits set: true
    }
    s.curveColour[1] = Rgb(255, 0, 0);
    s.curveColour[2] = Rgb(0, 0, 255);
    s.curveColour[3] = Rgb(0, 192, 192);
    s.axisColour = Rgb(0, 0, 0);
    s.gridColour = Rgb(80, 80, 80);
    s.cursorColour = Rgb(255, 255, 0);
    s.gridCountX = 5;
    s.gridCountY = 6;
    s.yTitle = QStringLiteral("Decibel");
}

} // namespace telvaro
