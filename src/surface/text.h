// Text for the surface: each font measured once at 96 dots per inch, and each text
// rendered once as the glyphs' coverage at device resolution, to be inked in a colour.
#pragma once

#include "surface/pixel_write.h"
#include "surface/surface_types.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace telvaro {

class TextCache {
public:
    explicit TextCache(const TextFont& font);

    const TextFont& font() const { return font_; }
    qreal advance(const QString& s);
    qreal lineSpacing() const { return metrics_.lineSpacing(); }

    // A text's coverage, with a margin around it for glyphs that reach past their advance.
    struct Mask {
        QImage coverage; // Format_Alpha8, device pixels
        int margin;      // logical pixels left of and above the text's origin
    };
    const Mask& mask(const QString& s, double deviceRatio);

private:
    TextFont font_;
    QFont qfont_;
    QFontMetricsF metrics_;
    QHash<QString, qreal> advances_;
    QHash<QString, Mask> masks_;
};

// The fonts lately used, each with its cache: the axis title switches between two sizes on
// every plot.
class TextCaches {
public:
    TextCache& forFont(const TextFont& font);

private:
    std::vector<std::unique_ptr<TextCache>> caches_;
};

namespace raster {

// Inks the mask's covered pixels in the colour with the text's origin at logical pixel
// (x0, y0); returns the rectangle of device pixels it may have changed.
QRect InkText(const Raster& raster, const TextCache::Mask& mask, int x0, int y0, Colour colour);

} // namespace raster

} // namespace telvaro
