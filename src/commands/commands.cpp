// The two commands that act on the diagram, each a fixed sequence of the plot procedures.
#include "commands.h"

#include "annotate/axis_labels.h"
#include "annotate/grid.h"
#include "annotate/y_title.h"
#include "plot/auto_scale.h"
#include "plot/plot_curves.h"

#include <cmath>
#include <cstdint>

namespace telvaro {

void cmdPlot_Click(Surface& frmMain, Surface& picDiagram, PlotSettings& settings) {
    picDiagram.Cls();
    // A finished crosshair drag leaves AutoRedraw on; curves drawn then would sit in the
    // persistent image and come back after every clear. The Cls above has just emptied
    // that image if so; from here on the diagram goes to the screen only.
    picDiagram.SetAutoRedraw(false);
    // Run by an access key while a crosshair drag holds the XOR pen and the dotted style,
    // the diagram would be drawn in them and stay that way; it is always drawn plainly.
    picDiagram.SetDrawMode(DrawMode::CopyPen);
    picDiagram.SetDrawStyle(DrawStyle::Solid);
    picDiagram.SetScaleMode(ScaleMode::Pixels);
    const float width = static_cast<float>(picDiagram.ScaleWidth());
    const auto n = static_cast<std::int32_t>(std::nearbyint(width)); // ties to even
    AutoScale(picDiagram, settings, settings.xMin, settings.xMax, n);
    PlotCurves(picDiagram, settings, settings.xMin, settings.xMax, n);
    DrawAxisLabels(frmMain, picDiagram, settings);
    DrawYTitle(frmMain, picDiagram, settings);
    DrawGrid(picDiagram, settings);
}

void cmdClear_Click(Surface& frmMain, Surface& picDiagram, PlotSettings& settings) {
    picDiagram.Refresh();
    frmMain.Cls();
    picDiagram.SetDrawMode(DrawMode::CopyPen); // not the XOR pen of a drag in progress
    DrawGrid(picDiagram, settings);
}

} // namespace telvaro
