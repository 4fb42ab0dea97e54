// Counting colours on a picture or on a surface's screen, and the paint events a widget
// gets, for the tests of every folder.
#pragma once

#include "surface/surface.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

namespace telvaro::test {

// Pixels of exactly colour c in an image (alpha ignored).
inline int countColour(const QImage& image, Colour c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += (image.pixel(x, y) & 0xffffffu) == c;
        }
    }
    return n;
}

// Logical pixels of colour c on a surface's screen, or on its persistent image.
inline int countColour(const Surface& s, Colour c, bool persistent = false) {
    int n = 0;
    for (int y = 0; y < s.pixelHeight(); ++y) {
        for (int x = 0; x < s.pixelWidth(); ++x) {
            n += (persistent ? s.persistentPixel(x, y) : s.screenPixel(x, y)) == c;
        }
    }
    return n;
}

// Installed as an event filter on a widget: how many paint events it got, and what they
// painted together.
struct PaintSpy : QObject {
    int paints = 0;
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

} // namespace telvaro::test
