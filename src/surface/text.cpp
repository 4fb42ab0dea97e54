#include "text.h"

#include "surface/fonts.h"

#include <QPainter>

#include <cmath>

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

QFont makeFont(const TextFont& f) {
    QFont q;
    q.setFamilies(FontFamilies(f.family));
    q.setStyleHint(QFont::SansSerif);
    q.setPointSizeF(f.points);
    q.setBold(f.bold);
    q.setStyleStrategy(raster::TextStyle);
    q.setHintingPreference(raster::TextHinting);
    return q;
}

} // namespace

// Shaping text is the slow part of printing; labels repeat, so the widths and the rendered
// texts are kept.
TextCache::TextCache(const TextFont& font)
    : font_(font), qfont_(makeFont(font)), metrics_(qfont_, &measuringDevice()) {}

qreal TextCache::advance(const QString& s) {
    if (advances_.size() > 1024) {
        advances_.clear();
    }
    auto it = advances_.constFind(s);
    if (it == advances_.constEnd()) {
        it = advances_.insert(s, metrics_.horizontalAdvance(s));
    }
    return *it;
}

const TextCache::Mask& TextCache::mask(const QString& s, double deviceRatio) {
    if (masks_.size() > 256) {
        masks_.clear();
    }
    auto it = masks_.find(s);
    if (it == masks_.end()) {
        constexpr int margin = 2;
        const int w = int(std::ceil(advance(s))) + 2 * margin;
        const int h = int(std::ceil(metrics_.lineSpacing())) + 2 * margin;
        QImage img(int(std::ceil(w * deviceRatio)), int(std::ceil(h * deviceRatio)),
                   QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(deviceRatio);
        img.setDotsPerMeterX(raster::DotsPerMeter);
        img.setDotsPerMeterY(raster::DotsPerMeter);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setFont(qfont_);
            p.setPen(Qt::black);
            p.drawText(QPointF(margin, margin + metrics_.ascent()), s);
        }
        it = masks_.insert(s, Mask{img.convertToFormat(QImage::Format_Alpha8), margin});
    }
    return *it;
}

TextCache& TextCaches::forFont(const TextFont& font) {
    for (const auto& cache : caches_) {
        if (cache->font() == font) {
            return *cache;
        }
    }
    if (caches_.size() >= 4) {
        caches_.erase(caches_.begin());
    }
    caches_.push_back(std::make_unique<TextCache>(font));
    return *caches_.back();
}

namespace raster {

// Text goes onto the images in the pen colour wherever its glyphs cover a pixel, never
// XORed and never blended with what is already there.
QRect InkText(const Raster& r, const TextCache::Mask& mask, int x0, int y0, Colour colour) {
    const QImage& coverage = mask.coverage;
    const int dx = r.grid.at(x0 - mask.margin), dy = r.grid.at(y0 - mask.margin);
    const QRect area = QRect(dx, dy, coverage.width(), coverage.height())
                           .intersected(QRect(0, 0, r.deviceWidth(), r.deviceHeight()));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* cov = coverage.constScanLine(y - dy);
        for (int x = area.left(); x <= area.right(); ++x) {
            if (textCovers(cov[x - dx])) {
                writeTarget(r.target, qsizetype(y) * r.target.stride + x, colour,
                            DrawMode::CopyPen);
            }
        }
    }
    return area;
}

} // namespace raster

} // namespace telvaro
