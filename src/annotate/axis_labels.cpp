// Axis labels: values from the plot area's scale, places from its outer rectangle.
#include "axis_labels.h"

#include "annotate/label_text.h"

#include <cstdint>

namespace telvaro {

// Needs gridCountX of at least 2, since a count of 1 makes the divisor zero.
double XAxisLabelValue(const Surface& picDiagram, const PlotSettings& settings, std::int32_t i) {
    const float step = static_cast<float>(picDiagram.ScaleWidth() / (settings.gridCountX - 1));
    return picDiagram.ScaleLeft() + i * double(step);
}

// When values grow upward ScaleHeight is negative, and so is the step: from 21.34 at the top to
// -0.74 with 5 grid positions, it is -5.52 and label 1 reads 15.82.
double YAxisLabelValue(const Surface& picDiagram, const PlotSettings& settings, std::int32_t i) {
    const float step = static_cast<float>(picDiagram.ScaleHeight() / (settings.gridCountY - 1));
    return picDiagram.ScaleTop() + i * double(step);
}

// Text sizes from frmMain are added to picDiagram's outer rectangle, so both must be in the same
// units.
void DrawAxisLabels(Surface& frmMain, const Surface& picDiagram, PlotSettings& settings) {
    const float xPositionStep = picDiagram.Width() / float(settings.gridCountX - 1);
    const float yPositionStep = picDiagram.Height() / float(settings.gridCountY - 1);
    const double left = picDiagram.Left();
    const double top = picDiagram.Top();
    const double height = picDiagram.Height();
    // The window's font does not change in here, so half a line is the same for every label.
    const double halfLine = frmMain.TextHeight(QStringLiteral("0")) / 2.0;

    for (std::int32_t i = 0; i <= settings.gridCountX - 1; ++i) {
        const QString s = AxisLabelText(XAxisLabelValue(picDiagram, settings, i));
        // With left 1200, width 10215 and 11 positions, the step is 1021.5 and label 1 is centred
        // on 2221.5.
        frmMain.SetCurrentX(left + i * double(xPositionStep) - frmMain.TextWidth(s) / 2.0);
        frmMain.SetCurrentY(top + height + halfLine);
        frmMain.Print(s);
    }

    const double pointWidth = frmMain.TextWidth(QStringLiteral("."));
    for (std::int32_t i = 0; i <= settings.gridCountY - 1; ++i) {
        const QString s = AxisLabelText(YAxisLabelValue(picDiagram, settings, i));
        const float width = frmMain.TextWidth(s);
        // The maximum carries over from earlier calls.
        if (width > settings.yLabelWidth) {
            settings.yLabelWidth = width;
        }
        frmMain.SetCurrentX(left - width - pointWidth);
        // Index 0 is the top edge here and in YAxisLabelValue, which keeps each value beside its
        // own grid position.
        frmMain.SetCurrentY(top + i * double(yPositionStep) - halfLine);
        frmMain.Print(s);
    }
}

} // namespace telvaro
