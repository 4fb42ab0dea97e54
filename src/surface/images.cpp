#include "images.h"

namespace telvaro {

SurfaceImages::SurfaceImages(int widthPx, int heightPx, raster::DeviceGrid grid, Colour background)
    : width_(widthPx), height_(heightPx), grid_(grid), background_(background) {}

QImage SurfaceImages::make() const {
    QImage img(grid_.at(width_), grid_.at(height_), QImage::Format_RGB32);
    img.setDevicePixelRatio(grid_.ratio);
    img.setDotsPerMeterX(raster::DotsPerMeter);
    img.setDotsPerMeterY(raster::DotsPerMeter);
    img.fill(raster::opaque(background_));
    return img;
}

const QImage& SurfaceImages::screen() const {
    if (screen_.isNull()) {
        screen_ = make();
    }
    return screen_;
}

const QImage& SurfaceImages::persistent() const {
    if (persistent_.isNull()) {
        persistent_ = make();
    }
    return persistent_;
}

Colour SurfaceImages::pixelOf(const QImage& image, int x, int y) const {
    return image.isNull() ? background_ : image.pixel(grid_.at(x), grid_.at(y)) & 0xffffffu;
}

Colour SurfaceImages::screenPixel(int x, int y) const {
    return pixelOf(screen_, x, y);
}

Colour SurfaceImages::persistentPixel(int x, int y) const {
    return pixelOf(persistent_, x, y);
}

void SurfaceImages::clearToBackground(Colour background) {
    background_ = background;
    persistent_ = QImage(); // the background needs no image of its own
    persistentIsBack_ = true;
    screen_ = QImage();
    screenIsPersistent_ = true;
    forgetBits();
}

void SurfaceImages::restoreScreen() {
    screen_ = persistent_; // a null one is the background alone
    screenIsPersistent_ = true;
    forgetBits();
}

raster::Target SurfaceImages::targets(bool autoRedraw) {
    if (screen_.isNull()) {
        screen_ = make();
    }
    // While the screen shows exactly the persistent image (the window's surface always)
    // the two are one shared image: with AutoRedraw on, drawing into it once draws into
    // both. A persistent image that holds nothing but the background (the plot area's, in
    // normal use) is not kept at all.
    if (autoRedraw) {
        if (screenIsPersistent_) {
            persistent_ = QImage(); // our second reference must not make the image look shared
            QRgb* one = reinterpret_cast<QRgb*>(screen_.bits());
            persistent_ = screen_;
            persistentIsBack_ = false;
            forgetBits();
            return {one, nullptr, screen_.bytesPerLine() / qsizetype(sizeof(QRgb))};
        }
        if (persistent_.isNull()) {
            persistent_ = make();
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
    raster::Target t{bits_.screen, nullptr, bits_.stride};
    if (autoRedraw) {
        if (!bits_.persistent || !persistent_.isDetached()) {
            bits_.persistent = reinterpret_cast<QRgb*>(persistent_.bits());
        }
        t.persistent = bits_.persistent;
    }
    return t;
}

} // namespace telvaro
