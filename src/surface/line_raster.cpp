#include "line_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace telvaro::raster {

namespace {

// Liang-Barsky: trims the segment to the box, or reports that nothing of it is inside.
// An end point moved onto a side of the box takes that side's value exactly: far-away
// end points carry too little precision for the arithmetic to find the side again.
bool clipToBox(double& x1, double& y1, double& x2, double& y2, double xLo, double xHi, double yLo,
               double yHi) {
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0.0, t1 = 1.0;
    int side0 = -1, side1 = -1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - xLo, xHi - x1, y1 - yLo, yHi - y1};
    const double bound[4] = {xLo, xHi, yLo, yHi};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t0) {
                t0 = t;
                side0 = i;
            }
        } else if (t < t1) {
            t1 = t;
            side1 = i;
        }
        if (t0 > t1) {
            return false;
        }
    }
    const double ox = x1, oy = y1;
    auto place = [&](double t, int side, double& x, double& y) {
        x = side < 2 ? bound[side] : ox + t * dx;
        y = side >= 2 ? bound[side] : oy + t * dy;
    };
    if (side1 >= 0) {
        place(t1, side1, x2, y2);
    }
    if (side0 >= 0) {
        place(t0, side0, x1, y1);
    }
    return true;
}

// Bresenham's stepping from one end point to the other; both end points are visited.
struct Stepper {
    Stepper(int x1, int y1, int toX, int toY)
        : x(x1), y(y1), x2(toX), y2(toY), dx(std::abs(toX - x1)), dy(-std::abs(toY - y1)),
          sx(x1 < toX ? 1 : -1), sy(y1 < toY ? 1 : -1), err(dx + dy) {}
    bool atEnd() const { return x == x2 && y == y2; }
    void next() {
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    int x, y;
    const int x2, y2, dx, dy, sx, sy;
    int err;
};

// A one-pixel pen on a one-to-one raster, kept small so that everything lives in registers.
template <DrawMode Mode>
void thinLine(const Target& t, int x1, int y1, int x2, int y2, bool xMajor, DrawStyle style,
              Colour colour) {
    for (Stepper s(x1, y1, x2, y2);; s.next()) {
        if (style == DrawStyle::Solid || DeviceGrid::styleIsOn(style, xMajor ? s.x : s.y, 1)) {
            writeTarget(t, qsizetype(s.y) * t.stride + s.x, colour, Mode);
        }
        if (s.atEnd()) {
            return;
        }
    }
}

// A wider pen on a one-to-one raster: each step writes its band across the line, the same
// pixels as deviceLine's at a ratio of 1, in a loop with the mode fixed and no runs along.
template <DrawMode Mode>
void bandLine(const Target& t, int x1, int y1, int x2, int y2, bool xMajor, DrawStyle style,
              Colour colour, int thickness, int offset, int acrossExtent) {
    const qsizetype stride = t.stride;
    for (Stepper s(x1, y1, x2, y2);; s.next()) {
        const int along = xMajor ? s.x : s.y, across = xMajor ? s.y : s.x;
        if (style == DrawStyle::Solid || DeviceGrid::styleIsOn(style, along, 1)) {
            int from = std::min(across, acrossExtent - 1) + offset;
            const int to = std::min(from + thickness, acrossExtent);
            from = std::max(from, 0);
            if (xMajor) {
                for (int b = from; b < to; ++b) {
                    writeTarget(t, qsizetype(b) * stride + along, colour, Mode);
                }
            } else {
                const qsizetype row = qsizetype(along) * stride;
                for (int b = from; b < to; ++b) {
                    writeTarget(t, row + b, colour, Mode);
                }
            }
        }
        if (s.atEnd()) {
            return;
        }
    }
}

// Every other case: each step of the logical line covers the device pixels of its logical
// pixel along the major axis, and a band of the pen's device thickness across it. Steps
// never share a device pixel along the major axis, so no pixel is written twice.
// Returns the device rectangle it may have changed.
QRect deviceLine(const Raster& r, int x1, int y1, int x2, int y2, bool xMajor, const LinePen& pen) {
    const DeviceGrid& g = r.grid;
    const int acrossExtent = xMajor ? r.deviceHeight() : r.deviceWidth();
    const int thickness = g.thickness(pen.width), offset = g.bandOffset(pen.width);
    // The band of logical pixel n across the line. A one-pixel pen keeps its thickness at
    // the far edge, where the last logical pixel may be thinner than the pen.
    auto band = [&](int n, int& from, int& to) {
        from = std::min(g.at(n), acrossExtent - g.pen) + offset;
        to = std::min(from + thickness, acrossExtent);
        from = std::max(from, 0);
    };
    const qsizetype stride = r.target.stride;
    for (Stepper s(x1, y1, x2, y2);; s.next()) {
        const int along = xMajor ? s.x : s.y, across = xMajor ? s.y : s.x;
        int from, to;
        band(across, from, to);
        const int runFrom = g.at(along), runTo = g.at(along + 1);
        for (int d = runFrom; d < runTo; ++d) {
            if (pen.style != DrawStyle::Solid && !g.styleIsOn(pen.style, d)) {
                continue;
            }
            for (int b = from; b < to; ++b) {
                const qsizetype at = xMajor ? qsizetype(b) * stride + d : qsizetype(d) * stride + b;
                writeTarget(r.target, at, pen.colour, pen.mode);
            }
        }
        if (s.atEnd()) {
            break;
        }
    }
    // The bands only move one way along the line, so the end points' bands bound them all.
    int from1, to1, from2, to2;
    band(xMajor ? y1 : x1, from1, to1);
    band(xMajor ? y2 : x2, from2, to2);
    const int alongFrom = g.at(xMajor ? x1 : y1), alongTo = g.at((xMajor ? x2 : y2) + 1);
    const int acrossFrom = std::min(from1, from2), acrossTo = std::max(to1, to2);
    return xMajor ? QRect(QPoint(alongFrom, acrossFrom), QPoint(alongTo - 1, acrossTo - 1))
                  : QRect(QPoint(acrossFrom, alongFrom), QPoint(acrossTo - 1, alongTo - 1));
}

} // namespace

QRect DrawLine(const Raster& r, double px1, double py1, double px2, double py2,
               const LinePen& pen) {
    const double xLo = -EdgeSlack, xHi = r.width + EdgeSlack;
    const double yLo = -EdgeSlack, yHi = r.height + EdgeSlack;
    // NaN fails every comparison, so only lines that are not wholly inside need the test.
    auto inside = [&](double x, double y) { return x >= xLo && x <= xHi && y >= yLo && y <= yHi; };
    if (!(inside(px1, py1) && inside(px2, py2))) {
        if (!std::isfinite(px1) || !std::isfinite(py1) || !std::isfinite(px2) ||
            !std::isfinite(py2)) {
            return {};
        }
        if (!clipToBox(px1, py1, px2, py2, xLo, xHi, yLo, yHi)) {
            return {};
        }
        if (std::abs(px2 - px1) + std::abs(py2 - py1) < GrazeLength) {
            return {}; // it only touches the edge from outside
        }
        px1 = std::clamp(px1, xLo, xHi);
        py1 = std::clamp(py1, yLo, yHi);
        px2 = std::clamp(px2, xLo, xHi);
        py2 = std::clamp(py2, yLo, yHi);
    }
    int x1 = pixelIndex(px1, r.width);
    int y1 = pixelIndex(py1, r.height);
    int x2 = pixelIndex(px2, r.width);
    int y2 = pixelIndex(py2, r.height);

    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // Step from the lower end of the major axis, so a line covers the same pixels
    // whichever way round its end points were given.
    if ((xMajor && x1 > x2) || (!xMajor && y1 > y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }

    if (pen.width <= 1 && r.grid.ratio == 1.0) {
        // The curves' case: one pixel per step, and the end points already lie inside.
        if (pen.mode == DrawMode::XorPen) {
            thinLine<DrawMode::XorPen>(r.target, x1, y1, x2, y2, xMajor, pen.style, pen.colour);
        } else {
            thinLine<DrawMode::CopyPen>(r.target, x1, y1, x2, y2, xMajor, pen.style, pen.colour);
        }
        return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                     QPoint(std::max(x1, x2), std::max(y1, y2)));
    }
    if (r.grid.ratio == 1.0) {
        // A wider pen one to one (the high-contrast curves): deviceLine's pixels, with its
        // figures in whole numbers, as at a ratio of 1 every logical pixel is one device pixel.
        const int thickness = std::max(1, int(pen.width)), offset = -((pen.width - 1) / 2);
        const int acrossExtent = xMajor ? r.height : r.width;
        if (pen.mode == DrawMode::XorPen) {
            bandLine<DrawMode::XorPen>(r.target, x1, y1, x2, y2, xMajor, pen.style, pen.colour,
                                       thickness, offset, acrossExtent);
        } else {
            bandLine<DrawMode::CopyPen>(r.target, x1, y1, x2, y2, xMajor, pen.style, pen.colour,
                                        thickness, offset, acrossExtent);
        }
        auto bandFrom = [&](int n) { return std::max(std::min(n, acrossExtent - 1) + offset, 0); };
        auto bandTo = [&](int n) {
            return std::min(std::min(n, acrossExtent - 1) + offset + thickness, acrossExtent);
        };
        const int a1 = xMajor ? y1 : x1, a2 = xMajor ? y2 : x2;
        const int acrossFrom = std::min(bandFrom(a1), bandFrom(a2));
        const int acrossTo = std::max(bandTo(a1), bandTo(a2));
        const int alongFrom = xMajor ? x1 : y1, alongTo = (xMajor ? x2 : y2) + 1;
        return xMajor ? QRect(QPoint(alongFrom, acrossFrom), QPoint(alongTo - 1, acrossTo - 1))
                      : QRect(QPoint(acrossFrom, alongFrom), QPoint(acrossTo - 1, alongTo - 1));
    }
    return deviceLine(r, x1, y1, x2, y2, xMajor, pen)
        .intersected(QRect(0, 0, r.deviceWidth(), r.deviceHeight()));
}

} // namespace telvaro::raster
