// The grid: dotted lines at the inner grid positions, five solid ticks to each division.
#include "grid.h"

#include <cmath>
#include <cstdint>

namespace telvaro {

void DrawGrid(Surface& picDiagram, const PlotSettings& settings) {
    picDiagram.SetAutoRedraw(false);

    const double left = picDiagram.ScaleLeft();
    const double top = picDiagram.ScaleTop();
    const double width = picDiagram.ScaleWidth();
    const double height = picDiagram.ScaleHeight();

    // Single precision, as the positions have always been spaced; the far-edge line lands
    // within a rounding error of the edge, which the surface counts as the edge.
    const float columnStep = static_cast<float>(width / (settings.gridCountX - 1));
    const float rowStep = static_cast<float>(height / (settings.gridCountY - 1));
    const float bottomTickStep = columnStep / 5;
    const float leftTickStep = rowStep / 5;
    const float bottomTickLength = static_cast<float>(std::abs(height) / 50);
    const float leftTickLength = static_cast<float>(std::abs(width) / 100);

    picDiagram.SetDrawStyle(DrawStyle::Dot);
    picDiagram.SetForeColor(settings.gridColour);
    for (std::int32_t i = 1; i <= settings.gridCountX - 1; ++i) {
        const double x = left + i * double(columnStep);
        picDiagram.Line(x, top, x, top + height);
    }
    for (std::int32_t i = 1; i <= settings.gridCountY - 1; ++i) {
        const double y = top + i * double(rowStep);
        picDiagram.Line(left, y, left + width, y);
    }

    picDiagram.SetForeColor(settings.axisColour);
    picDiagram.SetDrawStyle(DrawStyle::Solid);
    // A bottom tick grows from the bottom edge in the direction in which y grows: into the
    // diagram when y grows upward, out of the area (and so clipped away) when it grows down.
    const double bottom = top + height;
    for (std::int32_t i = 1; i <= 5 * settings.gridCountX - 5; ++i) {
        const double x = left + i * double(bottomTickStep);
        picDiagram.Line(x, bottom, x, bottom + bottomTickLength);
    }
    for (std::int32_t i = 1; i <= 5 * settings.gridCountY - 5; ++i) {
        const double y = top + i * double(leftTickStep);
        picDiagram.Line(left, y, left + leftTickLength, y);
    }
}

} // namespace telvaro
