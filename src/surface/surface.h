// The drawing surface: a raster of the inner area of a window or picture box with
// scales, a pen, a current point, text, and a persistent image beside the screen.
// It knows nothing about plots; the plot, annotation and crosshair code draw on it.
#pragma once

#include "surface/images.h"
#include "surface/surface_types.h"
#include "surface/text.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace telvaro {

class Surface {
public:
    // widthPx x heightPx is the inner area in logical pixels; devicePixelRatio is how many
    // device pixels make one logical pixel along each axis, whole or fractional (at least 1).
    Surface(int widthPx, int heightPx, Colour backColor, double devicePixelRatio = 1.0);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // Where the logical pixels lie on the images' device pixels.
    const raster::DeviceGrid& deviceGrid() const { return grid_; }

    // Scale.
    enum ScaleMode ScaleMode() const { return s_.scale.mode; }
    void SetScaleMode(enum ScaleMode mode);
    void Scale(double x1, double y1, double x2, double y2);
    double ScaleLeft() const { return s_.scale.left; }
    double ScaleTop() const { return s_.scale.top; }
    double ScaleWidth() const { return s_.scale.width; }
    double ScaleHeight() const { return s_.scale.height; }

    // Pen.
    Colour ForeColor() const { return s_.pen.colour; }
    void SetForeColor(Colour c) { s_.pen.colour = c; }
    std::int16_t DrawWidth() const { return s_.pen.width; }
    void SetDrawWidth(std::int16_t w) { s_.pen.width = w; }
    enum DrawStyle DrawStyle() const { return s_.pen.style; }
    void SetDrawStyle(enum DrawStyle style) { s_.pen.style = style; }
    enum DrawMode DrawMode() const { return s_.pen.mode; }
    void SetDrawMode(enum DrawMode mode) { s_.pen.mode = mode; }
    void SetPen(const Pen& pen) { s_.pen = pen; }

    Colour BackColor() const { return s_.backColor; }
    // A new background colour clears both images: nothing of the old one stays behind.
    void SetBackColor(Colour c);

    // Current point.
    double CurrentX() const { return s_.currentX; }
    double CurrentY() const { return s_.currentY; }
    void SetCurrentX(double x) { s_.currentX = x; }
    void SetCurrentY(double y) { s_.currentY = y; }

    // Lines, in scale units; the end point becomes the current point.
    void Line(double x1, double y1, double x2, double y2);
    void Line(double x2, double y2); // from the current point
    // Line from the current point through each (xs[i], ys[i]) in turn: the same lines,
    // pixels and current point as that many calls of Line, with the per-line set-up once.
    void Polyline(std::span<const float> xs, std::span<const float> ys);

    // Text, in the surface's font and ForeColor, without a background.
    void Print(const QString& s);
    float TextWidth(const QString& s) const;
    float TextHeight(const QString& s) const;
    float FontSize() const { return s_.font.points; }
    void SetFontSize(float points) { s_.font.points = points; }
    bool FontBold() const { return s_.font.bold; }
    void SetFontBold(bool bold) { s_.font.bold = bold; }
    void SetFontName(const QString& family) { s_.font.family = family; }

    // Persistence.
    bool AutoRedraw() const { return s_.autoRedraw; }
    void SetAutoRedraw(bool on) { s_.autoRedraw = on; }
    void Cls();
    void Refresh();

    // The control's outer rectangle, kept up to date by the widget that shows the surface.
    float Left() const { return placement_.Left; }
    float Top() const { return placement_.Top; }
    float Width() const { return placement_.Width; }
    float Height() const { return placement_.Height; }
    void setPlacement(const Placement& p) { placement_ = p; }

    const SurfaceState& state() const { return s_; }

    // The two images, at device resolution: deviceGrid().at(w) x deviceGrid().at(h).
    const QImage& screen() const { return images_.screen(); }
    // Whether the screen shows nothing but the background (and has no image yet).
    bool screenIsBackground() const { return images_.screenIsBackground(); }
    const QImage& persistent() const { return images_.persistent(); }
    // Logical pixel (x, y) of the screen or the persistent image as 0xRRGGBB.
    Colour screenPixel(int x, int y) const { return images_.screenPixel(x, y); }
    Colour persistentPixel(int x, int y) const { return images_.persistentPixel(x, y); }

    // Counts the times the screen was replaced wholesale (Cls, Refresh, a new BackColor),
    // so XOR drawings know whether what they drew is still there to be taken away.
    std::uint64_t screenGeneration() const { return generation_; }

    // Told about every rectangle of logical pixels an operation changed on the screen; while
    // a ChangeBatch lives, only when the outermost one ends.
    void setChangeListener(std::function<void(const QRect&)> listener) {
        changed_ = std::move(listener);
    }
    // Told about every Line call, before it is drawn.
    void setLineObserver(std::function<void(const LineCall&)> observer) {
        lineObserver_ = std::move(observer);
    }

    // Maps a position in logical pixels of the inner area to scale units (mouse input).
    double scaleXFromPixel(double px) const;
    double scaleYFromPixel(double py) const;
    // The pixel column and row of the inner area that a position in scale units is drawn
    // in, by the rule every line follows (so a sample of a curve and a crosshair line at
    // the same value meet on the same pixels); clamped to the area, -1 for NaN or infinity.
    int pixelColumnOf(double x) const;
    int pixelRowOf(double y) const;

private:
    friend class ChangeBatch;
    void resetScaleFor(enum ScaleMode mode);
    void updatePixelFactors();
    double toPixelX(double u) const { return (u - s_.scale.left) * pixelsPerUnitX_; }
    double toPixelY(double u) const { return (u - s_.scale.top) * pixelsPerUnitY_; }
    raster::Raster raster();
    void lineBetween(double x1, double y1, double x2, double y2, const raster::Raster& r);
    void screenReplaced();
    void notify(const QRect& logical) const;
    void notifyDevice(const QRect& device) const;
    void report(const QRect& logical) const;
    void reportHeld();

    int width_, height_;
    raster::DeviceGrid grid_;
    SurfaceState s_;
    double pixelsPerUnitX_ = 0, pixelsPerUnitY_ = 0; // derived from the scale
    Placement placement_;
    SurfaceImages images_;
    std::uint64_t generation_ = 0;
    std::function<void(const QRect&)> changed_;
    int batches_ = 0;                 // ChangeBatches alive
    mutable std::vector<QRect> held_; // what they hold back, in the order it changed
    std::function<void(const LineCall&)> lineObserver_;
    mutable TextCaches text_; // measuring is logically const
};

// Holds back a surface's reports of changed rectangles while it lives and makes them, in
// order, when the outermost one ends: for drawing that is shown together with changes to
// widgets made in between. A crosshair handler draws its lines before it sets the readouts
// on top of them; with the lines reported after the readouts, Qt repaints both in one
// pass instead of two.
class ChangeBatch {
public:
    explicit ChangeBatch(Surface& s) : surface_(s) { ++surface_.batches_; }
    ~ChangeBatch() {
        if (--surface_.batches_ == 0) {
            surface_.reportHeld();
        }
    }
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

private:
    Surface& surface_;
};

// Saves a surface's pen and puts it back when it goes out of scope.
class PenSaver {
public:
    explicit PenSaver(Surface& s) : surface_(s), pen_(s.state().pen) {}
    ~PenSaver() { surface_.SetPen(pen_); }
    PenSaver(const PenSaver&) = delete;
    PenSaver& operator=(const PenSaver&) = delete;

private:
    Surface& surface_;
    Pen pen_;
};

} // namespace telvaro
