// The drawing surface's operations. Lines are our own integer stepping so that every
// pixel is predictable and an XOR line drawn twice always restores the picture.
#include "surface.h"

#include "fonts.h"
#include "raster_rules.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace telvaro {

namespace {

// The device that text is measured on: 96 dots per inch, one device pixel per
// logical pixel, whatever the display server says, so text metrics never drift.
const QImage& measuringDevice() {
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(raster::DotsPerMeter);
        img.setDotsPerMeterY(raster::DotsPerMeter);
        return img;
    }();
    return device;
}

QImage makeImage(int w, int h, int dpr, Colour fill) {
    QImage img(w * dpr, h * dpr, QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.setDotsPerMeterX(raster::DotsPerMeter);
    img.setDotsPerMeterY(raster::DotsPerMeter);
    img.fill(raster::opaque(fill));
    return img;
}

// The one place where a pixel is written, with the draw mode applied.
inline void writePixel(QRgb& px, Colour colour, DrawMode mode) {
    px = mode == DrawMode::XorPen ? px ^ colour : raster::opaque(colour);
}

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
void thinLine(const Surface::Target& t, int x1, int y1, int x2, int y2, bool xMajor, bool dotted,
              Colour colour) {
    for (Stepper s(x1, y1, x2, y2);; s.next()) {
        if (!dotted || raster::dotIsOn(xMajor ? s.x : s.y)) {
            const qsizetype at = qsizetype(s.y) * t.stride + s.x;
            writePixel(t.screen[at], colour, Mode);
            if (t.persistent) {
                writePixel(t.persistent[at], colour, Mode);
            }
        }
        if (s.atEnd()) {
            return;
        }
    }
}

} // namespace

Surface::Surface(int widthPx, int heightPx, Colour backColor, double devicePixelRatio)
    : width_(std::max(1, widthPx)), height_(std::max(1, heightPx)),
      dpr_(std::max(1, static_cast<int>(std::lround(devicePixelRatio)))) {
    s_.backColor = backColor;
    // Both images start as the background alone, which needs no memory until drawn on.
    resetScaleFor(ScaleMode::Twips);
}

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
    updateDeviceFactors();
}

void Surface::SetScaleMode(enum ScaleMode mode) {
    resetScaleFor(mode);
}

void Surface::Scale(double x1, double y1, double x2, double y2) {
    s_.scale = {ScaleMode::User, x1, y1, x2 - x1, y2 - y1};
    updateDeviceFactors();
}

void Surface::updateDeviceFactors() {
    // A zero-sized scale maps every position to NaN, which draws nothing.
    const double nan = std::nan("");
    pixelsPerUnitX_ = s_.scale.width != 0.0 ? width_ / s_.scale.width : nan;
    pixelsPerUnitY_ = s_.scale.height != 0.0 ? height_ / s_.scale.height : nan;
}

double Surface::toDeviceX(double u) const {
    return (u - s_.scale.left) * pixelsPerUnitX_;
}

double Surface::toDeviceY(double u) const {
    return (u - s_.scale.top) * pixelsPerUnitY_;
}

double Surface::scaleXFromPixel(double px) const {
    return s_.scale.left + px * s_.scale.width / width_;
}

double Surface::scaleYFromPixel(double py) const {
    return s_.scale.top + py * s_.scale.height / height_;
}

void Surface::SetBackColor(Colour c) {
    s_.backColor = c;
    clearToBackground();
    ++generation_;
    notify(QRect(0, 0, width_, height_));
}

void Surface::Cls() {
    if (s_.autoRedraw) {
        clearToBackground();
    } else {
        restoreScreen();
    }
    s_.currentX = 0;
    s_.currentY = 0;
    ++generation_;
    notify(QRect(0, 0, width_, height_));
}

void Surface::Refresh() {
    restoreScreen();
    ++generation_;
    notify(QRect(0, 0, width_, height_));
}

Colour Surface::screenPixel(int x, int y) const {
    return screen_.isNull() ? s_.backColor : screen_.pixel(x * dpr_, y * dpr_) & 0xffffffu;
}

Colour Surface::persistentPixel(int x, int y) const {
    return persistent_.isNull() ? s_.backColor : persistent_.pixel(x * dpr_, y * dpr_) & 0xffffffu;
}

const QImage& Surface::screen() const {
    if (screen_.isNull()) {
        screen_ = makeImage(width_, height_, dpr_, s_.backColor);
    }
    return screen_;
}

const QImage& Surface::persistent() const {
    if (persistent_.isNull()) {
        persistent_ = makeImage(width_, height_, dpr_, s_.backColor);
    }
    return persistent_;
}

// Both images become the one background.
void Surface::clearToBackground() {
    persistent_ = QImage(); // the background needs no image of its own
    persistentIsBack_ = true;
    screen_ = QImage();
    screenIsPersistent_ = true;
    imagesReplaced();
}

// The screen shows the persistent image again.
void Surface::restoreScreen() {
    screen_ = persistent_; // a null one is the background alone
    screenIsPersistent_ = true;
    imagesReplaced();
}

void Surface::notify(const QRect& r) const {
    if (changed_ && !r.isEmpty()) {
        changed_(r);
    }
}

inline void Surface::lineBetween(double x1, double y1, double x2, double y2, const Target& t) {
    if (lineObserver_) {
        lineObserver_({x1, y1, x2, y2, s_.pen.colour});
    }
    s_.currentX = x2;
    s_.currentY = y2;
    rasterLine(toDeviceX(x1), toDeviceY(y1), toDeviceX(x2), toDeviceY(y2), t);
}

void Surface::Line(double x1, double y1, double x2, double y2) {
    lineBetween(x1, y1, x2, y2, targets());
}

void Surface::Line(double x2, double y2) {
    lineBetween(s_.currentX, s_.currentY, x2, y2, targets());
}

void Surface::Polyline(std::span<const float> xs, std::span<const float> ys) {
    const std::size_t n = std::min(xs.size(), ys.size());
    Target t = targets();
    for (std::size_t i = 0; i < n; ++i) {
        if (lineObserver_) {
            // An observer may take a copy of an image; ours must not draw into it.
            lineBetween(s_.currentX, s_.currentY, xs[i], ys[i], targets());
        } else {
            lineBetween(s_.currentX, s_.currentY, xs[i], ys[i], t);
        }
    }
}

void Surface::rasterLine(double px1, double py1, double px2, double py2, const Target& target) {
    const double xLo = -raster::EdgeSlack, xHi = width_ + raster::EdgeSlack;
    const double yLo = -raster::EdgeSlack, yHi = height_ + raster::EdgeSlack;
    // NaN fails every comparison, so only lines that are not wholly inside need the test.
    auto inside = [&](double x, double y) { return x >= xLo && x <= xHi && y >= yLo && y <= yHi; };
    if (!(inside(px1, py1) && inside(px2, py2))) {
        if (!std::isfinite(px1) || !std::isfinite(py1) || !std::isfinite(px2) ||
            !std::isfinite(py2)) {
            return;
        }
        if (!clipToBox(px1, py1, px2, py2, xLo, xHi, yLo, yHi)) {
            return;
        }
        if (std::abs(px2 - px1) + std::abs(py2 - py1) < raster::GrazeLength) {
            return; // it only touches the edge from outside
        }
        px1 = std::clamp(px1, xLo, xHi);
        py1 = std::clamp(py1, yLo, yHi);
        px2 = std::clamp(px2, xLo, xHi);
        py2 = std::clamp(py2, yLo, yHi);
    }
    int x1 = raster::pixelIndex(px1, width_);
    int y1 = raster::pixelIndex(py1, height_);
    int x2 = raster::pixelIndex(px2, width_);
    int y2 = raster::pixelIndex(py2, height_);

    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // Step from the lower end of the major axis, so a line covers the same pixels
    // whichever way round its end points were given.
    if ((xMajor && x1 > x2) || (!xMajor && y1 > y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }

    const int w = std::max<int>(1, s_.pen.width);
    const int spanFrom = -(w - 1) / 2, spanTo = w / 2;
    const bool dotted = s_.pen.style == DrawStyle::Dot;

    if (w == 1 && dpr_ == 1) {
        // The curves' case: one pixel per step, and the end points already lie inside.
        if (s_.pen.mode == DrawMode::XorPen) {
            thinLine<DrawMode::XorPen>(target, x1, y1, x2, y2, xMajor, dotted, s_.pen.colour);
        } else {
            thinLine<DrawMode::CopyPen>(target, x1, y1, x2, y2, xMajor, dotted, s_.pen.colour);
        }
    } else {
        // A wider pen spans across the line at each step, so no pixel is written twice.
        for (Stepper s(x1, y1, x2, y2);; s.next()) {
            if (!dotted || raster::dotIsOn(xMajor ? s.x : s.y)) {
                for (int o = spanFrom; o <= spanTo; ++o) {
                    const int cx = xMajor ? s.x : s.x + o;
                    const int cy = xMajor ? s.y + o : s.y;
                    if (cx >= 0 && cx < width_ && cy >= 0 && cy < height_) {
                        plot(target, cx, cy);
                    }
                }
            }
            if (s.atEnd()) {
                break;
            }
        }
    }
    if (changed_) {
        // The pixels lie within the end points' box, widened by the pen across the line.
        QRect box(QPoint(std::min(x1, x2), std::min(y1, y2)),
                  QPoint(std::max(x1, x2), std::max(y1, y2)));
        box = xMajor ? box.adjusted(0, spanFrom, 0, spanTo) : box.adjusted(spanFrom, 0, spanTo, 0);
        notify(box.intersected(QRect(0, 0, width_, height_)));
    }
}

Surface::Target Surface::targets() {
    if (screen_.isNull()) {
        screen_ = makeImage(width_, height_, dpr_, s_.backColor);
    }
    // Two economies of memory. While the screen shows exactly the persistent image (the
    // window's surface always) the two are one shared image: with AutoRedraw on, drawing
    // into it once draws into both. And a persistent image that holds nothing but the
    // background (the plot area's, in normal use) is not kept at all.
    if (s_.autoRedraw) {
        if (screenIsPersistent_) {
            persistent_ = QImage(); // our second reference must not make the image look shared
            QRgb* one = reinterpret_cast<QRgb*>(screen_.bits());
            persistent_ = screen_;
            persistentIsBack_ = false;
            bits_ = Target{};
            return {one, nullptr, screen_.bytesPerLine() / qsizetype(sizeof(QRgb))};
        }
        if (persistent_.isNull()) {
            persistent_ = makeImage(width_, height_, dpr_, s_.backColor);
            bits_.persistent = nullptr;
        }
        persistentIsBack_ = false;
    } else {
        if (persistentIsBack_ && persistent_.constBits() == screen_.constBits()) {
            persistent_ = QImage(); // let the background go rather than copy the screen
            bits_.persistent = nullptr;
        }
        screenIsPersistent_ = false;
    }
    // Asking an image for writable bits costs a full detach; only do it for an image that
    // is written, and only when it is new or shared with a copy someone holds, which must
    // not see our drawing.
    bits_.stride = screen_.bytesPerLine() / qsizetype(sizeof(QRgb));
    if (!bits_.screen || !screen_.isDetached()) {
        bits_.screen = reinterpret_cast<QRgb*>(screen_.bits());
    }
    Target t{bits_.screen, nullptr, bits_.stride};
    if (s_.autoRedraw) {
        if (!bits_.persistent || !persistent_.isDetached()) {
            bits_.persistent = reinterpret_cast<QRgb*>(persistent_.bits());
        }
        t.persistent = bits_.persistent;
    }
    return t;
}

void Surface::imagesReplaced() {
    bits_ = Target{};
}

void Surface::plot(const Target& t, int x, int y) {
    // Logical to device pixels: each logical pixel is a dpr x dpr block.
    const qsizetype origin = qsizetype(y) * dpr_ * t.stride + qsizetype(x) * dpr_;
    for (QRgb* image : {t.screen, t.persistent}) {
        if (!image) {
            continue;
        }
        QRgb* row = image + origin;
        for (int j = 0; j < dpr_; ++j, row += t.stride) {
            for (int i = 0; i < dpr_; ++i) {
                writePixel(row[i], s_.pen.colour, s_.pen.mode);
            }
        }
    }
}

// Shaping text is the slow part of printing; labels repeat, so each font's metrics, the
// widths and the rendered texts are kept.
struct Surface::TextCache {
    explicit TextCache(const TextFont& f)
        : font(f), qfont(makeFont(f)), metrics(qfont, &measuringDevice()) {}
    static QFont makeFont(const TextFont& f) {
        QFont q;
        q.setFamilies(FontFamilies(f.family));
        q.setStyleHint(QFont::SansSerif);
        q.setPointSizeF(f.points);
        q.setBold(f.bold);
        q.setStyleStrategy(raster::TextStyle);
        q.setHintingPreference(raster::TextHinting);
        return q;
    }
    qreal advance(const QString& s) {
        if (advances.size() > 1024) {
            advances.clear();
        }
        auto it = advances.constFind(s);
        if (it == advances.constEnd()) {
            it = advances.insert(s, metrics.horizontalAdvance(s));
        }
        return *it;
    }
    // A text's coverage, rendered once at device resolution with a margin around it for
    // glyphs that reach past their advance; printing blends it in the pen colour.
    struct Mask {
        QImage coverage; // Format_Alpha8, device pixels
        int margin;      // logical pixels left of and above the text's origin
    };
    const Mask& mask(const QString& s, int dpr) {
        if (masks.size() > 256) {
            masks.clear();
        }
        auto it = masks.find(s);
        if (it == masks.end()) {
            constexpr int margin = 2;
            const int w = int(std::ceil(advance(s))) + 2 * margin;
            const int h = int(std::ceil(metrics.lineSpacing())) + 2 * margin;
            QImage img(w * dpr, h * dpr, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(dpr);
            img.setDotsPerMeterX(raster::DotsPerMeter);
            img.setDotsPerMeterY(raster::DotsPerMeter);
            img.fill(Qt::transparent);
            {
                QPainter p(&img);
                p.setFont(qfont);
                p.setPen(Qt::black);
                p.drawText(QPointF(margin, margin + metrics.ascent()), s);
            }
            it = masks.insert(s, Mask{img.convertToFormat(QImage::Format_Alpha8), margin});
        }
        return *it;
    }

    TextFont font;
    QFont qfont;
    QFontMetricsF metrics;
    QHash<QString, qreal> advances;
    QHash<QString, Mask> masks;
};

Surface::TextCache& Surface::text() const {
    // The axis title switches between two sizes on every plot; keep a few fonts around.
    for (const auto& cache : text_) {
        if (cache->font == s_.font) {
            return *cache;
        }
    }
    if (text_.size() >= 4) {
        text_.erase(text_.begin());
    }
    text_.push_back(std::make_shared<TextCache>(s_.font));
    return *text_.back();
}

float Surface::TextWidth(const QString& s) const {
    const qreal advance = text().advance(s);
    return static_cast<float>(advance * std::abs(s_.scale.width) / width_);
}

float Surface::TextHeight(const QString&) const {
    return static_cast<float>(text().metrics.lineSpacing() * std::abs(s_.scale.height) / height_);
}

// Text goes onto the images in the pen colour wherever its glyphs cover a pixel, never
// XORed and never blended with what is already there.
void Surface::blendText(const QImage& coverage, int dx, int dy) {
    const Target t = targets();
    const QRect area = QRect(dx, dy, coverage.width(), coverage.height())
                           .intersected(QRect(0, 0, width_ * dpr_, height_ * dpr_));
    const QRgb ink = raster::opaque(s_.pen.colour);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* cov = coverage.constScanLine(y - dy);
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!raster::textCovers(cov[x - dx])) {
                continue;
            }
            for (QRgb* image : {t.screen, t.persistent}) {
                if (image) {
                    image[qsizetype(y) * t.stride + x] = ink;
                }
            }
        }
    }
}

void Surface::Print(const QString& s) {
    auto& cache = text();
    const double px = toDeviceX(s_.currentX), py = toDeviceY(s_.currentY);
    if (std::isfinite(px) && std::isfinite(py) && std::abs(px) < raster::TextReach &&
        std::abs(py) < raster::TextReach) {
        const int x0 = raster::textOrigin(px), y0 = raster::textOrigin(py);
        const TextCache::Mask& mask = cache.mask(s, dpr_);
        blendText(mask.coverage, (x0 - mask.margin) * dpr_, (y0 - mask.margin) * dpr_);
        const QRect box(x0 - mask.margin, y0 - mask.margin, mask.coverage.width() / dpr_,
                        mask.coverage.height() / dpr_);
        notify(box.intersected(QRect(0, 0, width_, height_)));
    }
    s_.currentX = s_.scale.left;
    s_.currentY += cache.metrics.lineSpacing() * s_.scale.height / height_;
}

} // namespace telvaro
