// The pixel-level choices of the drawing surface, each made once, here.
#pragma once

#include "surface/surface_types.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <cmath>

namespace telvaro::raster {

// 96 dots per inch (3780 dots per metre): font points always become the same pixels.
constexpr int DotsPerMeter = 3780;

// Positions are nudged by 1/1024 pixel before they are cut to a pixel index, so that a
// coordinate meant to sit exactly on a pixel edge, but a few ulps short of it after
// single-precision arithmetic, still lands on the pixel it names.
constexpr double EdgeSlack = 1.0 / 1024;

// Scale units to pixels: pixel k covers positions [k, k + 1). The inner area is closed at
// its far edges: a position on the right or bottom edge falls in the last column or row,
// so the grid line at the far edge of the range is drawn.
// p must already lie within a few pixels of the area (clipping sees to that).
inline int pixelIndex(double p, int extent) {
    const double nudged = p + EdgeSlack;
    int i = static_cast<int>(nudged); // truncates toward zero; floor it by hand, no libm call
    i -= nudged < i;
    return std::clamp(i, 0, extent - 1);
}

// A line that comes from outside and, once clipped, keeps less than this of its length only
// grazes the edge (a tick standing outward on the far edge): it leaves no mark.
constexpr double GrazeLength = 4 * EdgeSlack;

// Text is placed on whole pixels by the same rounding, without the clamp: text may start
// outside the inner area and be cut off there.
inline int textOrigin(double p) {
    return static_cast<int>(std::floor(p + EdgeSlack));
}

// Text this far outside the surface cannot show; it is not handed to the text engine.
constexpr double TextReach = 1 << 20;

// Logical pixels on the device raster, at any device pixel ratio, whole or fractional.
struct DeviceGrid {
    explicit DeviceGrid(double ratio)
        : ratio(ratio), pen(std::max(1, static_cast<int>(std::lround(ratio)))) {}

    // Logical pixel k covers device pixels [at(k), at(k + 1)): its edges go to the nearest
    // device edges. At a fractional ratio logical pixels are one or two device pixels
    // wide, so nothing drawn may take its thickness from them.
    int at(int k) const {
        const double edge = k * ratio + 0.5;
        const int i = static_cast<int>(edge); // floored by hand: no libm call on this path
        return i - (edge < i);
    }

    // A pen of w logical pixels is round(w x ratio) device pixels thick, at least one, the
    // same along every line and from line to line; a one-pixel pen is `pen` thick. Its band
    // starts this many device pixels before the one-pixel pen's, as the logical pen starts
    // (w - 1) / 2 pixels before the line.
    int thickness(int w) const { return std::max(1, static_cast<int>(std::lround(w * ratio))); }
    int bandOffset(int w) const { return -static_cast<int>(std::lround((w - 1) / 2 * ratio)); }

    // The dot style: runs of `pen` device pixels on and off, counted along the line's major
    // axis from the raster's origin, so the dots of a line do not depend on where it starts
    // or on clipping, and every dot is as long as the line is thick.
    static bool dotIsOn(int alongDevice, int pen) { return ((alongDevice / pen) & 1) == 0; }
    bool dotIsOn(int alongDevice) const { return dotIsOn(alongDevice, pen); }

    // The dashed styles, counted the same way: runs of whole `pen` units on and off, the
    // same at every place on the line and under every clipping, so XOR takes them away
    // again. Solid is always on, Dot is dotIsOn.
    static bool styleIsOn(DrawStyle style, int alongDevice, int pen);
    bool styleIsOn(DrawStyle style, int alongDevice) const {
        return styleIsOn(style, alongDevice, pen);
    }

    // The logical pixel that covers device pixel d.
    int logicalOf(int d) const {
        int k = std::max(0, static_cast<int>((d + 0.5) / ratio));
        while (k > 0 && at(k) > d) {
            --k;
        }
        while (at(k + 1) <= d) {
            ++k;
        }
        return k;
    }

    double ratio;
    int pen;
};

// The dash patterns in units of a one-pixel pen, on and off in turn: long enough at one
// pixel to be told apart at a glance (a dash of 9, a dot of 2, gaps of 3), each period a
// different length so that no two styles ever run in step.
inline bool DeviceGrid::styleIsOn(DrawStyle style, int alongDevice, int pen) {
    const int unit = alongDevice / pen;
    switch (style) {
    case DrawStyle::Solid:
        return true;
    case DrawStyle::Dot:
        return (unit & 1) == 0;
    case DrawStyle::Dash: // 9 on, 4 off
        return unit % 13 < 9;
    case DrawStyle::DashDot: { // 9 on, 3 off, 2 on, 3 off
        const int u = unit % 17;
        return u < 9 || (u >= 12 && u < 14);
    }
    case DrawStyle::DashDotDot: { // 9 on, 3 off, 2 on, 3 off, 2 on, 3 off
        const int u = unit % 22;
        return u < 9 || (u >= 12 && u < 14) || (u >= 17 && u < 19);
    }
    }
    return true;
}

// Both end points of a line are drawn.

// Text is two-level: a device pixel is either inked in the pen colour or left as it is.
// Blended edges would darken every time a label is printed over itself, and each plot
// prints its labels again; with two levels the same text at the same place writes the
// same pixels in the same colour, so ten plots look like one. The glyphs come from the
// font engine's own monochrome rendering, hinted to the pixel grid, which stays legible
// at small sizes where thresholding smoothed glyphs would break their stems.
// Full hinting fits stems and gaps to whole pixels, so neighbouring digits stay apart.
constexpr QFont::StyleStrategy TextStyle = QFont::NoAntialias;
constexpr QFont::HintingPreference TextHinting = QFont::PreferFullHinting;
inline bool textCovers(int coverage) {
    return coverage >= 128;
}

inline QRgb opaque(Colour c) {
    return 0xff000000u | c;
}

} // namespace telvaro::raster
