// The plot state that the main window owns for its whole life, and its defaults.
#pragma once

#include "surface/surface.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace telvaro {

// The crosshair's no-position marker, exact as a 32-bit float.
constexpr float NoPosition = -999999.0f;

// Fields in the order the rest of the program knows them. Every field is zero and the
// title empty until AssignPlotDefaults runs.
struct PlotSettings {
    float cursorLastX = 0;
    float cursorLastY = 0;
    double xMin = 0;
    double xMax = 0;
    std::array<std::int32_t, 7> curveShown{}; // indexed by curve number 1..3
    std::array<Colour, 7> curveColour{};      // indexed by curve number 1..3
    Colour axisColour = 0;
    Colour gridColour = 0;
    Colour cursorColour = 0;
    std::int32_t gridCountX = 0;
    std::int32_t gridCountY = 0;
    QString yTitle;
    float yLabelWidth = 0;
    // How the curves and the crosshair are stroked: the legacy look draws the curves solid
    // and one pixel wide and the crosshair dotted; the high-contrast look tells the curves
    // apart by their dashes as well as their colours and draws every line thicker.
    // A curve's style; none draws it in whatever style the plot area has, as the legacy
    // look does.
    std::array<std::optional<DrawStyle>, 7> curveStyle{}; // indexed by curve number 1..3
    std::int16_t curveWidth = 1;
    DrawStyle cursorStyle = DrawStyle::Dot;
    std::optional<std::int16_t> cursorWidth; // none: whatever width the plot area has
};

// Gives every setting its fixed default; the crosshair position and yLabelWidth are left.
void AssignPlotDefaults(PlotSettings& settings);

} // namespace telvaro
