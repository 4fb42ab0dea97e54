// The widget that shows a drawing surface: it blits the surface's screen image,
// repaints only what an operation changed, and hands mouse input over in the
// surface's current scale.
#pragma once

#include "surface.h"

#include <QWidget>

#include <cstdint>

namespace telvaro {

class SurfaceWidget : public QWidget {
    Q_OBJECT
public:
    // innerPx is the drawing area in logical pixels; border is the width of the frame
    // drawn around it (0 for none), so the widget is innerPx plus twice the border.
    SurfaceWidget(QSize innerPx, Colour backColor, int border, QWidget* parent = nullptr);

    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }
    int border() const { return border_; }
    QRect innerRect() const;

    // Mouse button and modifier codes of the event handlers: left 1, right 2, middle 4;
    // Shift 1, Ctrl 2, Alt 4.
    static std::int16_t buttonCode(Qt::MouseButtons buttons);
    static std::int16_t shiftCode(Qt::KeyboardModifiers modifiers);

    // Whether the focus mark is on the frame: the widget has the focus and got it from the
    // keyboard (Tab or Shift+Tab, or back with its window after it had it so). The mark
    // covers the frame only, never a pixel of the drawing area.
    bool focusMarkShown() const { return focusMark_; }

signals:
    void mouseDown(std::int16_t button, std::int16_t shift, float x, float y);
    void mouseMove(std::int16_t button, std::int16_t shift, float x, float y);
    void mouseUp(std::int16_t button, std::int16_t shift, float x, float y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointF scalePosition(const QMouseEvent* event) const;
    void syncPlacement();
    void setFocusMark(bool shown);

    Surface surface_;
    int border_;
    bool focusMark_ = false;
    bool keyboardFocused_ = false; // the focus came from the keyboard, or left with the window
};

} // namespace telvaro
