// The window and plot-area surfaces as the main window sets them up, and pixel helpers
// shared by the annotation and command tests.
#pragma once

#include "pixels.h"
#include "plot/plot_settings.h"
#include "surface/surface.h"

#include <QImage>
#include <QRect>

namespace telvaro::test {

constexpr Colour WindowBack = Rgb(192, 192, 192);
constexpr Colour WindowFore = Rgb(0, 0, 128);
constexpr Colour PlotBack = Rgb(239, 239, 222);
constexpr Placement PlotPlacement{1200, 3480, 10215, 3975};

// A fresh window surface: 792 x 541 pixels in twips, AutoRedraw on, the initial font.
inline Surface makeWindow() {
    Surface frmMain(792, 541, WindowBack);
    frmMain.SetForeColor(WindowFore);
    frmMain.SetAutoRedraw(true);
    frmMain.SetFontName(QStringLiteral("Sans Serif"));
    frmMain.SetFontSize(8.25f);
    return frmMain;
}

// A fresh plot area in its initial twips scale, AutoRedraw off.
inline Surface makePlotArea(int widthPx = 677, int heightPx = 261) {
    Surface picDiagram(widthPx, heightPx, PlotBack);
    picDiagram.setPlacement(PlotPlacement);
    return picDiagram;
}

struct Panel {
    Surface frmMain = makeWindow();
    Surface picDiagram;
    PlotSettings settings;
    explicit Panel(int plotWidthPx = 677, int plotHeightPx = 261)
        : picDiagram(makePlotArea(plotWidthPx, plotHeightPx)) {
        AssignPlotDefaults(settings);
    }
};

// Where anything but the background colour is, as a one-bit picture.
inline QImage inkMask(const QImage& image, Colour back) {
    QImage mask(image.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffffu) != back) {
                mask.setPixel(x, y, 1);
            }
        }
    }
    return mask;
}

// The bounding box of what is not background within region (empty if nothing is).
inline QRect inkBox(const QImage& image, Colour back, const QRect& region) {
    QRect box;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if ((image.pixel(x, y) & 0xffffffu) != back) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace telvaro::test
