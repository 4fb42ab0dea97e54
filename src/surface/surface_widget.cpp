// Shows a surface on screen and turns Qt's mouse events into the surface's scale.
#include "surface_widget.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace telvaro {

SurfaceWidget::SurfaceWidget(QSize innerPx, Colour backColor, int border, QWidget* parent)
    : QWidget(parent),
      surface_(innerPx.width(), innerPx.height(), backColor, qGuiApp->devicePixelRatio()),
      border_(border) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(innerPx.width() + 2 * border, innerPx.height() + 2 * border);
    surface_.setChangeListener([this](const QRect& r) { update(r.translated(border_, border_)); });
    syncPlacement();
}

QRect SurfaceWidget::innerRect() const {
    return QRect(border_, border_, surface_.pixelWidth(), surface_.pixelHeight());
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect inner = innerRect();
    const QRegion exposed = event->region();
    const QRegion outside = exposed.subtracted(inner), within = exposed.intersected(inner);
    // Whatever lies beyond the surface (a window made larger than its drawing area)
    // shows the background colour.
    for (const QRect& r : outside) {
        p.fillRect(r, QColor::fromRgb(surface_.BackColor()));
    }
    if (border_ > 0 && !outside.isEmpty()) {
        qDrawShadePanel(&p, rect(), palette(), true, border_);
        if (focusMark_) {
            // The whole frame in the selection colour: as wide as the frame at every
            // scale factor, and as plain to see as the tint of a focused field.
            const QRegion frame = QRegion(rect()).subtracted(inner);
            for (const QRect& r : frame) {
                p.fillRect(r, palette().color(QPalette::Active, QPalette::Highlight));
            }
        }
    }
    if (surface_.screenIsBackground()) {
        for (const QRect& r : within) {
            p.fillRect(r, QColor::fromRgb(surface_.BackColor()));
        }
        return;
    }
    const QImage& screen = surface_.screen();
    const raster::DeviceGrid& grid = surface_.deviceGrid();
    const QTransform toDevice = p.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != grid.ratio ||
        toDevice.m22() != grid.ratio) {
        // Painted at another ratio than the raster's (a screen of another scale): scaled.
        for (const QRect& r : within) {
            const QRect device(QPoint(grid.at(r.left() - border_), grid.at(r.top() - border_)),
                               QPoint(grid.at(r.right() + 1 - border_) - 1,
                                      grid.at(r.bottom() + 1 - border_) - 1));
            p.drawImage(r, screen, device);
        }
        return;
    }
    // The raster goes onto the device one to one: its origin on the device pixel nearest
    // the inner area's corner, which may fall between device pixels at a fractional ratio,
    // and no scaling, so that no pixel is resampled.
    const QPointF corner = toDevice.map(QPointF(border_, border_));
    const QPoint origin(int(std::floor(corner.x() + 0.5)), int(std::floor(corner.y() + 0.5)));
    p.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * toDevice.inverted());
    const QRect raster = screen.rect();
    // Each changed rectangle on its own: a crosshair is two thin lines, not their box.
    for (const QRect& r : within) {
        const QRectF onDevice = toDevice.mapRect(QRectF(r));
        const QRect device =
            QRect(
                QPoint(int(std::floor(onDevice.left())), int(std::floor(onDevice.top()))),
                QPoint(int(std::ceil(onDevice.right())) - 1, int(std::ceil(onDevice.bottom())) - 1))
                .translated(-origin)
                .intersected(raster);
        if (!device.isEmpty()) {
            // Clipped to the rectangle alone, Qt copies the pixels straight across. Under
            // the event's whole region it goes row by row instead, and hands a long thin
            // rectangle such as a crosshair's vertical line to worker threads, whose
            // wake-ups then cost more than the copy.
            p.setClipRect(device);
            p.drawImage(QRectF(device), screen, QRectF(device)); // sizes given: no scaling
        }
    }
}

namespace {

// The sum of the codes of the flags that are set.
template <typename Flags, typename Flag>
std::int16_t codeOf(Flags flags, std::initializer_list<std::pair<Flag, std::int16_t>> codes) {
    std::int16_t sum = 0;
    for (const auto& [flag, code] : codes) {
        if (flags & flag) {
            sum = std::int16_t(sum | code);
        }
    }
    return sum;
}

} // namespace

std::int16_t SurfaceWidget::buttonCode(Qt::MouseButtons buttons) {
    return codeOf(buttons, {std::pair{Qt::LeftButton, std::int16_t(1)},
                            std::pair{Qt::RightButton, std::int16_t(2)},
                            std::pair{Qt::MiddleButton, std::int16_t(4)}});
}

std::int16_t SurfaceWidget::shiftCode(Qt::KeyboardModifiers modifiers) {
    return codeOf(modifiers, {std::pair{Qt::ShiftModifier, std::int16_t(1)},
                              std::pair{Qt::ControlModifier, std::int16_t(2)},
                              std::pair{Qt::AltModifier, std::int16_t(4)}});
}

QPointF SurfaceWidget::scalePosition(const QMouseEvent* event) const {
    // The pointer names a whole logical pixel of the inner area, counted from its
    // top-left corner; that pixel's top-left corner is the position in scale units.
    const QPointF pos = event->position();
    const double px = std::floor(pos.x()) - border_;
    const double py = std::floor(pos.y()) - border_;
    return {surface_.scaleXFromPixel(px), surface_.scaleYFromPixel(py)};
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event) {
    const QPointF at = scalePosition(event);
    emit mouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), float(at.x()),
                   float(at.y()));
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click is a press like any other to the handlers.
    mousePressEvent(event);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = scalePosition(event);
    emit mouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), float(at.x()),
                   float(at.y()));
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = scalePosition(event);
    emit mouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), float(at.x()),
                 float(at.y()));
}

void SurfaceWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    syncPlacement();
}

void SurfaceWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncPlacement();
}

void SurfaceWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        keyboardFocused_ = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break; // back as it was when the window or a popup took the focus away
    default:
        keyboardFocused_ = false; // a click, or the program itself
        break;
    }
    setFocusMark(keyboardFocused_);
}

void SurfaceWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        keyboardFocused_ = false;
    }
    setFocusMark(false);
}

void SurfaceWidget::setFocusMark(bool shown) {
    if (shown == focusMark_ || border_ <= 0) {
        return;
    }
    focusMark_ = shown;
    update(QRegion(rect()).subtracted(innerRect())); // the frame, not the drawing
}

void SurfaceWidget::syncPlacement() {
    const QRect g = geometry();
    surface_.setPlacement({float(g.x() * TwipsPerPixel), float(g.y() * TwipsPerPixel),
                           float(g.width() * TwipsPerPixel), float(g.height() * TwipsPerPixel)});
}

} // namespace telvaro
