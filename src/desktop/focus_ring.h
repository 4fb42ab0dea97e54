// A focus ring that can be seen: two logical pixels of one colour all round the control
// that has the keyboard focus, one pixel off its edge, shown when the keyboard brought
// the focus there (Tab, Shift+Tab, an access key, arrows among option buttons) and not
// after a click, as desktops do.
#pragma once

#include <QEvent>
#include <QFocusFrame>
#include <QPointer>
#include <QRgb>

class QStyle;

namespace telvaro {

class FocusRing : public QFocusFrame {
    Q_OBJECT
public:
    // Follows the focus among the controls of `window`. A control with the property
    // "ownFocusMark" set draws its own mark and gets no ring.
    explicit FocusRing(QWidget* window);
    ~FocusRing() override;

    void setColour(QRgb colour);
    QRgb colour() const { return colour_; }

    // The control the ring is round now, or null when none is shown.
    QWidget* ringed() const { return widget(); }

    static constexpr int Thickness = 2; // logical pixels; at least two device pixels at 1x
    static constexpr int Gap = 1;       // between the control's edge and the ring

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* now);
    void heard(QEvent::Type type);

    QPointer<QWidget> window_;
    QRgb colour_;
    QObject* input_ = nullptr;
    QStyle* style_ = nullptr;   // the ring's margins and mask, once a control is ringed
    bool fromKeyboard_ = false; // the last input was a key, not a mouse button
};

} // namespace telvaro
