// The keyboard's way into the crosshair: keys become handler calls at a position kept in
// pixels, and each move is put into words while a screen reader listens.
#include "keyboard_crosshair.h"

#include "readout_format.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace telvaro {

namespace {

constexpr std::int16_t LeftButton = 1;
constexpr int ShiftStep = 10; // pixels per step with Shift held

int curveOf(CrosshairKey key) {
    switch (key) {
    case CrosshairKey::Curve1:
        return 1;
    case CrosshairKey::Curve2:
        return 2;
    case CrosshairKey::Curve3:
        return 3;
    default:
        return 0;
    }
}

} // namespace

std::optional<CrosshairKey> CrosshairKeyOf(const QKeyEvent& e) {
    const Qt::KeyboardModifiers others = e.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (others != Qt::NoModifier) {
        return std::nullopt;
    }
    switch (e.key()) {
    case Qt::Key_Left:
        return CrosshairKey::Left;
    case Qt::Key_Right:
        return CrosshairKey::Right;
    case Qt::Key_Up:
        return CrosshairKey::Up;
    case Qt::Key_Down:
        return CrosshairKey::Down;
    case Qt::Key_Home:
        return CrosshairKey::Home;
    case Qt::Key_End:
        return CrosshairKey::End;
    case Qt::Key_PageUp:
        return CrosshairKey::PageUp;
    case Qt::Key_PageDown:
        return CrosshairKey::PageDown;
    case Qt::Key_1:
        return CrosshairKey::Curve1;
    case Qt::Key_2:
        return CrosshairKey::Curve2;
    case Qt::Key_3:
        return CrosshairKey::Curve3;
    default:
        return std::nullopt;
    }
}

KeyboardCrosshair::KeyboardCrosshair(Crosshair& crosshair, QObject* parent)
    : QObject(parent), crosshair_(crosshair) {}

void KeyboardCrosshair::setTracedCurves(std::optional<TracedCurves> traced) {
    plotted_.reset();
    if (traced) {
        plotted_ = Plotted{*traced};
    } else {
        followed_ = 0; // nothing left to follow
    }
}

QPoint KeyboardCrosshair::position() const {
    if (pixel_) {
        return *pixel_;
    }
    const Surface& pic = crosshair_.picDiagram;
    return {pic.pixelWidth() / 2, pic.pixelHeight() / 2};
}

std::optional<float> KeyboardCrosshair::curveValue(int curve, int column) {
    if (!plotted_) {
        return std::nullopt;
    }
    Plotted& p = *plotted_;
    if (column != p.column) {
        p.column = column;
        for (int k = 1; k <= 3; ++k) {
            p.samples[std::size_t(k)] =
                TracedSampleInColumn(crosshair_.picDiagram, p.traced, k, column);
        }
    }
    return p.samples[std::size_t(curve)];
}

bool KeyboardCrosshair::key(CrosshairKey key, bool shift) {
    if (mouseHeld_) {
        return false;
    }
    const int curve = curveOf(key);
    if (curve != 0 && !(plotted_ && plotted_->traced.traced[std::size_t(curve)])) {
        return false; // nothing plotted, or a curve the plot did not draw
    }
    const Surface& pic = crosshair_.picDiagram;
    QPoint p = position();
    // An arrow that shows the crosshair shows it where it is: a step is aimed from there.
    const int step = !shown_ ? 0 : shift ? ShiftStep : 1;
    int followed = shown_ ? followed_ : 0;
    bool horizontal = true;
    switch (key) {
    case CrosshairKey::Left:
        p.rx() -= step;
        break;
    case CrosshairKey::Right:
        p.rx() += step;
        break;
    case CrosshairKey::Home:
        p.rx() = 0;
        break;
    case CrosshairKey::End:
        p.rx() = pic.pixelWidth() - 1;
        break;
    case CrosshairKey::Up:
        p.ry() -= step;
        horizontal = false;
        break;
    case CrosshairKey::Down:
        p.ry() += step;
        horizontal = false;
        break;
    case CrosshairKey::PageUp:
        p.ry() = 0;
        horizontal = false;
        break;
    case CrosshairKey::PageDown:
        p.ry() = pic.pixelHeight() - 1;
        horizontal = false;
        break;
    case CrosshairKey::Curve1:
    case CrosshairKey::Curve2:
    case CrosshairKey::Curve3:
        if (!curveValue(curve, p.x())) {
            return false; // the curve has no sample in this column
        }
        followed = curve;
        break;
    }
    p.rx() = std::clamp(p.x(), 0, pic.pixelWidth() - 1);
    p.ry() = std::clamp(p.y(), 0, pic.pixelHeight() - 1);
    if (!horizontal) {
        followed = 0;
    }
    if (followed != 0) {
        if (const std::optional<float> v = curveValue(followed, p.x())) {
            followedValue_ = *v;
        } else {
            followed = 0; // the curve ends before this column; the row stays
        }
    }
    followed_ = followed;
    place(p);
    if (!shown_) {
        // Shown as a press of the mouse at the target and a move onto it would show it.
        picDiagram_MouseDown(crosshair_, LeftButton, 0, x_, y_);
        shown_ = true;
    }
    picDiagram_MouseMove(crosshair_, LeftButton, 0, x_, y_);
    update();
    if (followed_ != 0 && horizontal && !speechHeld_) {
        emit steppedOnCurve(followed_, p.x());
    }
    return true;
}

bool KeyboardCrosshair::showOnCurve(int k, int column) {
    if (mouseHeld_ || k < 1 || k > 3) {
        return false;
    }
    const Surface& pic = crosshair_.picDiagram;
    const QPoint was = position();
    pixel_ = QPoint(std::clamp(column, 0, pic.pixelWidth() - 1), was.y());
    static constexpr CrosshairKey keys[] = {CrosshairKey::Curve1, CrosshairKey::Curve2,
                                            CrosshairKey::Curve3};
    if (!key(keys[k - 1])) {
        pixel_ = was;
        return false;
    }
    return true;
}

void KeyboardCrosshair::holdSpeech(bool hold) {
    if (speechHeld_ == hold) {
        return;
    }
    speechHeld_ = hold;
    if (!hold && shown_) {
        update();
    }
}

void KeyboardCrosshair::place(QPoint p) {
    const Surface& pic = crosshair_.picDiagram;
    x_ = float(pic.scaleXFromPixel(p.x()));
    if (followed_ != 0) {
        y_ = followedValue_;
        p.ry() = pic.pixelRowOf(y_);
    } else {
        y_ = float(pic.scaleYFromPixel(p.y()));
    }
    pixel_ = p;
}

void KeyboardCrosshair::release() {
    if (!shown_) {
        return;
    }
    shown_ = false;
    followed_ = 0;
    picDiagram_MouseUp(crosshair_, LeftButton, 0, x_, y_);
    update();
}

void KeyboardCrosshair::update() {
    // Five numbers put into words on every key are a tenth of a move: not for nobody.
    if (shown_ && ((heard_ && !heard_()) || speechHeld_)) {
        return;
    }
    QString text;
    if (shown_) {
        // Put together piece by piece: the same sentence through arg() and a list to join
        // took twice as long.
        text.reserve(96);
        text += u"X: ";
        text += FormatSpokenReadout(x_);
        text += u", Y: ";
        text += FormatSpokenReadout(y_);
        const char16_t* before = u"; ";
        for (int k = 1; k <= 3; ++k) {
            if (const std::optional<float> v = curveValue(k, position().x())) {
                text += before;
                text += u"curve ";
                text += QChar(u'0' + k);
                text += u' ';
                text += FormatSpokenReadout(*v);
                before = u", ";
            }
        }
        if (followed_ != 0) {
            text += u"; following curve ";
            text += QChar(u'0' + followed_);
        }
    }
    emit spokenReadoutChanged(text);
}

bool KeyboardCrosshair::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* e = static_cast<const QKeyEvent*>(event);
        if (e->key() == Qt::Key_Escape && shown_) {
            release();
            return true;
        }
        if (const std::optional<CrosshairKey> k = CrosshairKeyOf(*e)) {
            key(*k, e->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        release();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        release();
        mouseHeld_ = true;
        break;
    case QEvent::MouseButtonRelease:
        mouseHeld_ = static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace telvaro
