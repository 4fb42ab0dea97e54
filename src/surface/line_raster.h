// Lines on the surface's raster: clipped to the inner area before any stepping, then
// stepped pixel by pixel with integers, so every pixel is predictable and a line drawn
// twice with the XOR pen restores the picture whatever its slope, style, width or clipping.
#pragma once

#include "surface/pixel_write.h"

#include <QRect>

namespace telvaro::raster {

// The pen as the line stepper needs it.
struct LinePen {
    Colour colour;
    int width; // logical pixels, at least 1
    DrawStyle style;
    DrawMode mode;
};

// Draws the line between two positions given in logical pixels of the area (any finite or
// non-finite values: what lies outside is clipped away, NaN and infinity draw nothing).
// Returns the rectangle of device pixels it may have changed; empty when it drew nothing.
QRect DrawLine(const Raster& raster, double x1, double y1, double x2, double y2,
               const LinePen& pen);

} // namespace telvaro::raster
