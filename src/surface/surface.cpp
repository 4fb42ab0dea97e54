// The drawing surface's operations: each maps scale units to pixels, then hands the work
// to the line stepper or the text inker, which write through the one pixel writer.
#include "surface.h"

#include "surface/line_raster.h"
#include "surface/raster_rules.h"

#include <algorithm>
#include <cmath>

namespace telvaro {

Surface::Surface(int widthPx, int heightPx, Colour backColor, double devicePixelRatio)
    : width_(std::max(1, widthPx)), height_(std::max(1, heightPx)),
      grid_(std::max(1.0, devicePixelRatio)), images_(width_, height_, grid_, backColor) {
    s_.backColor = backColor;
    // Both images start as the background alone, which needs no memory until drawn on.
    resetScaleFor(ScaleMode::Twips);
}

// Scale.

void Surface::resetScaleFor(enum ScaleMode mode) {
    s_.scale.mode = mode;
    if (mode == ScaleMode::User) {
        return;
    }
    const double unit = mode == ScaleMode::Twips ? TwipsPerPixel : 1;
    s_.scale.left = 0;
    s_.scale.top = 0;
    s_.scale.width = width_ * unit;
    s_.scale.height = height_ * unit;
    updatePixelFactors();
}

void Surface::SetScaleMode(enum ScaleMode mode) {
    resetScaleFor(mode);
}

void Surface::Scale(double x1, double y1, double x2, double y2) {
    s_.scale = {ScaleMode::User, x1, y1, x2 - x1, y2 - y1};
    updatePixelFactors();
}

void Surface::updatePixelFactors() {
    // A zero-sized scale maps every position to NaN, which draws nothing.
    const double nan = std::nan("");
    pixelsPerUnitX_ = s_.scale.width != 0.0 ? width_ / s_.scale.width : nan;
    pixelsPerUnitY_ = s_.scale.height != 0.0 ? height_ / s_.scale.height : nan;
}

double Surface::scaleXFromPixel(double px) const {
    return s_.scale.left + px * s_.scale.width / width_;
}

double Surface::scaleYFromPixel(double py) const {
    return s_.scale.top + py * s_.scale.height / height_;
}

namespace {

// The pixel a position in pixels falls in, on an axis of that many pixels; -1 for NaN or
// infinity.
int pixelOn(double p, int pixels) {
    return std::isfinite(p) ? raster::pixelIndex(std::clamp(p, -1.0, double(pixels)), pixels) : -1;
}

} // namespace

int Surface::pixelColumnOf(double x) const {
    return pixelOn(toPixelX(x), width_);
}

int Surface::pixelRowOf(double y) const {
    return pixelOn(toPixelY(y), height_);
}

// Persistence.

void Surface::SetBackColor(Colour c) {
    s_.backColor = c;
    images_.clearToBackground(c);
    screenReplaced();
}

void Surface::Cls() {
    if (s_.autoRedraw) {
        images_.clearToBackground(s_.backColor);
    } else {
        images_.restoreScreen();
    }
    s_.currentX = 0;
    s_.currentY = 0;
    screenReplaced();
}

void Surface::Refresh() {
    images_.restoreScreen();
    screenReplaced();
}

void Surface::screenReplaced() {
    ++generation_;
    notify(QRect(0, 0, width_, height_));
}

void Surface::notify(const QRect& logical) const {
    if (!logical.isEmpty()) {
        report(logical);
    }
}

void Surface::notifyDevice(const QRect& device) const {
    if (grid_.ratio == 1.0) {
        notify(device); // the device pixels are the logical ones
        return;
    }
    if (changed_ && !device.isEmpty()) {
        // The logical pixels that cover it: a pen's band may reach into the next one.
        report(QRect(QPoint(grid_.logicalOf(device.left()), grid_.logicalOf(device.top())),
                     QPoint(grid_.logicalOf(device.right()), grid_.logicalOf(device.bottom()))));
    }
}

void Surface::report(const QRect& logical) const {
    if (!changed_) {
        return;
    }
    if (batches_ > 0) {
        held_.push_back(logical);
        return;
    }
    changed_(logical);
}

void Surface::reportHeld() {
    // The list keeps its storage from one batch to the next.
    for (const QRect& r : held_) {
        if (changed_) {
            changed_(r);
        }
    }
    held_.clear();
}

// Lines.

raster::Raster Surface::raster() {
    return {images_.targets(s_.autoRedraw), width_, height_, grid_};
}

inline void Surface::lineBetween(double x1, double y1, double x2, double y2,
                                 const raster::Raster& r) {
    if (lineObserver_) {
        lineObserver_({x1, y1, x2, y2, s_.pen.colour});
    }
    s_.currentX = x2;
    s_.currentY = y2;
    const raster::LinePen pen{s_.pen.colour, s_.pen.width, s_.pen.style, s_.pen.mode};
    notifyDevice(raster::DrawLine(r, toPixelX(x1), toPixelY(y1), toPixelX(x2), toPixelY(y2), pen));
}

void Surface::Line(double x1, double y1, double x2, double y2) {
    lineBetween(x1, y1, x2, y2, raster());
}

void Surface::Line(double x2, double y2) {
    lineBetween(s_.currentX, s_.currentY, x2, y2, raster());
}

void Surface::Polyline(std::span<const float> xs, std::span<const float> ys) {
    const std::size_t n = std::min(xs.size(), ys.size());
    const raster::Raster r = raster();
    for (std::size_t i = 0; i < n; ++i) {
        if (lineObserver_) {
            // An observer may take a copy of an image; ours must not draw into it.
            lineBetween(s_.currentX, s_.currentY, xs[i], ys[i], raster());
        } else {
            lineBetween(s_.currentX, s_.currentY, xs[i], ys[i], r);
        }
    }
}

// Text.

float Surface::TextWidth(const QString& s) const {
    const qreal advance = text_.forFont(s_.font).advance(s);
    return static_cast<float>(advance * std::abs(s_.scale.width) / width_);
}

float Surface::TextHeight(const QString&) const {
    const qreal line = text_.forFont(s_.font).lineSpacing();
    return static_cast<float>(line * std::abs(s_.scale.height) / height_);
}

void Surface::Print(const QString& s) {
    TextCache& cache = text_.forFont(s_.font);
    const double px = toPixelX(s_.currentX), py = toPixelY(s_.currentY);
    if (std::isfinite(px) && std::isfinite(py) && std::abs(px) < raster::TextReach &&
        std::abs(py) < raster::TextReach) {
        const TextCache::Mask& mask = cache.mask(s, grid_.ratio);
        notifyDevice(raster::InkText(raster(), mask, raster::textOrigin(px), raster::textOrigin(py),
                                     s_.pen.colour));
    }
    s_.currentX = s_.scale.left;
    s_.currentY += cache.lineSpacing() * s_.scale.height / height_;
}

} // namespace telvaro
