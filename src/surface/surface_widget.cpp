// Shows a surface on screen and turns Qt's mouse events into the surface's scale.
#include "surface_widget.h"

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
    // Whatever lies beyond the surface (a window made larger than its drawing area)
    // shows the background colour.
    for (const QRect& r : exposed.subtracted(inner)) {
        p.fillRect(r, QColor::fromRgb(surface_.BackColor()));
    }
    if (border_ > 0 && !exposed.subtracted(inner).isEmpty()) {
        qDrawShadePanel(&p, rect(), palette(), true, border_);
    }
    // Each changed rectangle on its own: a crosshair is two thin lines, not their box.
    const int k = surface_.deviceScale();
    for (const QRect& r : exposed.intersected(inner)) {
        if (surface_.screenIsBackground()) {
            p.fillRect(r, QColor::fromRgb(surface_.BackColor()));
            continue;
        }
        const QRect logical = r.translated(-border_, -border_);
        p.drawImage(
            r, surface_.screen(),
            QRect(logical.x() * k, logical.y() * k, logical.width() * k, logical.height() * k));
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

void SurfaceWidget::syncPlacement() {
    const QRect g = geometry();
    surface_.setPlacement({float(g.x() * TwipsPerPixel), float(g.y() * TwipsPerPixel),
                           float(g.width() * TwipsPerPixel), float(g.height() * TwipsPerPixel)});
}

} // namespace telvaro
