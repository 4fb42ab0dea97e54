// The one place where a pixel of the surface's images is written, and what it writes to.
// Only code that has already clipped to the raster and mapped to device pixels calls it.
#pragma once

#include "surface/raster_rules.h"

#include <QImage>

namespace telvaro::raster {

// Where an operation writes: the screen, and the persistent image while AutoRedraw is on.
// Both images have the same size and stride.
struct Target {
    QRgb* screen = nullptr;
    QRgb* persistent = nullptr; // null: the screen only
    qsizetype stride = 0;       // in pixels
};

// What an operation draws on: width x height logical pixels laid on the device grid,
// written through target.
struct Raster {
    Target target;
    int width, height; // logical pixels
    DeviceGrid grid;
    int deviceWidth() const { return grid.at(width); }
    int deviceHeight() const { return grid.at(height); }
};

// One device pixel, with the draw mode applied: copy pen or XOR pen.
inline void writePixel(QRgb& px, Colour colour, DrawMode mode) {
    px = mode == DrawMode::XorPen ? px ^ colour : opaque(colour);
}

// Device pixel `at` (row * stride + column) of every image the target holds.
inline void writeTarget(const Target& t, qsizetype at, Colour colour, DrawMode mode) {
    writePixel(t.screen[at], colour, mode);
    if (t.persistent) {
        writePixel(t.persistent[at], colour, mode);
    }
}

} // namespace telvaro::raster
