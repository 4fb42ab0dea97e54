// The surface's two images, the persistent image and the screen, at device resolution.
// They are kept as cheaply as the rules allow: an image that would hold nothing but the
// background is not allocated, and while the screen shows exactly the persistent image
// the two are one shared image.
#pragma once

#include "surface/pixel_write.h"
#include "surface/surface_types.h"

#include <QImage>

namespace telvaro {

class SurfaceImages {
public:
    // widthPx x heightPx logical pixels, laid on the device grid.
    SurfaceImages(int widthPx, int heightPx, raster::DeviceGrid grid, Colour background);

    // The images, made on demand; a null one stands for the background alone.
    const QImage& screen() const;
    const QImage& persistent() const;
    bool screenIsBackground() const { return screen_.isNull(); }
    // Logical pixel (x, y) as 0xRRGGBB.
    Colour screenPixel(int x, int y) const;
    Colour persistentPixel(int x, int y) const;

    // Both images become the background, in this colour from now on.
    void clearToBackground(Colour background);
    // The screen shows the persistent image again.
    void restoreScreen();

    // Writable pixels for an operation about to draw: the screen always, the persistent
    // image as well while AutoRedraw is on.
    raster::Target targets(bool autoRedraw);

private:
    QImage make() const;
    Colour pixelOf(const QImage& image, int x, int y) const;
    void forgetBits() { bits_ = raster::Target{}; }

    int width_, height_;
    raster::DeviceGrid grid_;
    Colour background_;
    mutable QImage screen_, persistent_;
    bool persistentIsBack_ = true;   // the persistent image holds the background alone
    bool screenIsPersistent_ = true; // the screen shows exactly the persistent image
    raster::Target bits_;            // writable pixels of both images, while still valid
};

} // namespace telvaro
