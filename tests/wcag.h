// Contrast as WCAG 2 measures it, for the tests that judge colours from pixels: relative
// luminance from the sRGB channels, and the ratio (L1 + 0.05) / (L2 + 0.05).
#pragma once

#include <QRgb>

#include <algorithm>
#include <cmath>

namespace telvaro::test {

inline double relativeLuminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double contrastRatio(QRgb a, QRgb b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace telvaro::test
