// The plot area's accessible description, from the settings and the scale a plot left.
#include "plot_description.h"

#include "annotate/axis_labels.h"
#include "annotate/label_text.h"

#include <QStringList>

namespace telvaro {

namespace {

// The curves' colours by the names a user would give them; any other colour by its
// hexadecimal RGB triple, which at least tells two colours apart.
QString ColourName(Colour c) {
    switch (c) {
    case Rgb(255, 0, 0):
        return QStringLiteral("red");
    case Rgb(0, 0, 255):
        return QStringLiteral("blue");
    case Rgb(0, 192, 192):
        return QStringLiteral("teal");
    default:
        return QStringLiteral("#%1").arg(c & 0xffffffu, 6, 16, QLatin1Char('0')).toUpper();
    }
}

} // namespace

QString DiagramDescription(const PlotSettings& settings, const Surface& picDiagram) {
    QStringList curves;
    for (int k = 1; k <= 3; ++k) {
        if (settings.curveShown[k] != 0) {
            curves << QStringLiteral("%1 %2").arg(k).arg(ColourName(settings.curveColour[k]));
        }
    }
    const std::int32_t lastX = settings.gridCountX - 1;
    const std::int32_t lastY = settings.gridCountY - 1;
    return QStringLiteral("%1; x %2 to %3; y %4 to %5")
        .arg(curves.isEmpty() ? QStringLiteral("No curves")
                              : QStringLiteral("Curves ") + curves.join(QStringLiteral(", ")),
             AxisLabelText(XAxisLabelValue(picDiagram, settings, 0)),
             AxisLabelText(XAxisLabelValue(picDiagram, settings, lastX)),
             AxisLabelText(YAxisLabelValue(picDiagram, settings, lastY)),
             AxisLabelText(YAxisLabelValue(picDiagram, settings, 0)));
}

QString EmptyGridDescription() {
    return QStringLiteral("Empty grid, nothing plotted");
}

QString WithCrosshairKeys(const QString& description) {
    return description +
           QStringLiteral(". Arrow keys move a crosshair, Home, End, Page Up and Page Down take it "
                          "to the edges, 1, 2 and 3 put it on a curve, and Escape hides it.") +
           QStringLiteral(" Space plays the curve as a tone, high for high values, from the "
                          "crosshair to the right edge, and any key stops it.");
}

} // namespace telvaro
