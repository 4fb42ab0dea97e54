// The plot state that the main window owns for its whole life, and its defaults.
#pragma once

#include "surface/surface.h"

#include <QString>

#include <array>
#include <cstdint>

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
};

// Gives every setting its fixed default; the crosshair position and yLabelWidth are left.
void AssignPlotDefaults(PlotSettings& settings);

} // namespace telvaro
