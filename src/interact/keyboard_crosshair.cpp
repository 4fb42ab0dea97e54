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
// The diagram's units, as its axis titles name them ("Center Frequency (MHz)", "Decibel"),
// said once with the crosshair's own x and y and understood for the curves' values.
constexpr char16_t XUnit[] = u" MHz";
constexpr char16_t YUnit[] = u" dB";

bool isJump(CrosshairKey key) {
    return key >= CrosshairKey::NextTurn;
}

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
    const Qt::KeyboardModifiers others =
        e.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (others != Qt::NoModifier) {
        return std::nullopt;
    }
    const bool shift = e.modifiers().testFlag(Qt::ShiftModifier);
    switch (e.key()) {
    case Qt::Key_BracketRight:
        return CrosshairKey::NextTurn;
    case Qt::Key_BracketLeft:
        return CrosshairKey::PreviousTurn;
    case Qt::Key_Period:
        return CrosshairKey::NextCross;
    case Qt::Key_Comma:
        return CrosshairKey::PreviousCross;
    case Qt::Key_G:
        return shift ? CrosshairKey::PreviousGridLine : CrosshairKey::NextGridLine;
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
        plotted_.emplace();
        plotted_->traced = *traced;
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

const TracedFeatures* KeyboardCrosshair::features() {
    if (!plotted_) {
        return nullptr;
    }
    if (!plotted_->features) {
        plotted_->features = FeaturesOf(crosshair_.picDiagram, plotted_->traced);
    }
    return &*plotted_->features;
}

std::optional<int> KeyboardCrosshair::jumpTarget(CrosshairKey key, int from, int curve,
                                                 QString& said) {
    const bool forward = key == CrosshairKey::NextTurn || key == CrosshairKey::NextCross ||
                         key == CrosshairKey::NextGridLine;
    auto beyond = [&](int column) { return forward ? column > from : column < from; };
    if (key == CrosshairKey::NextGridLine || key == CrosshairKey::PreviousGridLine) {
        const std::vector<int> lines =
            VerticalGridColumns(crosshair_.picDiagram, crosshair_.settings.gridCountX);
        std::optional<int> target;
        for (const int column : lines) {
            if (beyond(column) && (!target || forward == (column < *target))) {
                target = column;
            }
        }
        return target;
    }
    const TracedFeatures* f = features();
    if (!f) {
        return std::nullopt;
    }
    if (key == CrosshairKey::NextTurn || key == CrosshairKey::PreviousTurn) {
        const std::vector<TurningPoint>& turns = f->turnings[std::size_t(curve)];
        const TurningPoint* found = nullptr;
        for (const TurningPoint& t : turns) {
            if (beyond(t.column) && (!found || forward == (t.column < found->column))) {
                found = &t;
            }
        }
        if (!found) {
            return std::nullopt;
        }
        said = found->peak ? QStringLiteral("; peak") : QStringLiteral("; valley");
        return found->column;
    }
    std::optional<int> target;
    for (const Crossing& c : f->crossings) {
        if ((c.a == curve || c.b == curve) && beyond(c.column) &&
            (!target || forward == (c.column < *target))) {
            target = c.column;
        }
    }
    if (!target) {
        return std::nullopt;
    }
    // Every curve that crosses it there, in the order of their numbers.
    QString others;
    int count = 0;
    for (const Crossing& c : f->crossings) {
        if (c.column == *target && (c.a == curve || c.b == curve)) {
            if (count++ > 0) {
                others += u" and ";
            }
            others += QChar(u'0' + (c.a == curve ? c.b : c.a));
        }
    }
    said = (count > 1 ? QStringLiteral("; crosses curves ") : QStringLiteral("; crosses curve ")) +
           others;
    return target;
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
    QString landedOn;
    if (isJump(key)) {
        const bool alongCurve =
            key != CrosshairKey::NextGridLine && key != CrosshairKey::PreviousGridLine;
        const int along = followed != 0 ? followed : 1;
        if (alongCurve && !(plotted_ && plotted_->traced.traced[std::size_t(along)])) {
            if (!repeated_) {
                emit nothingThere(); // nothing plotted, or curve 1 not drawn
            }
            return false;
        }
        const std::optional<int> target = jumpTarget(key, p.x(), along, landedOn);
        if (!target) {
            if (!repeated_) {
                emit nothingThere(); // once: a held key says so on its first press only
            }
            return false;
        }
        p.rx() = *target;
        if (alongCurve) {
            followed = along;
        }
    }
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
    default:
        break; // a jump's column is set above
    }
    go(p, followed, horizontal, landedOn);
    return true;
}

void KeyboardCrosshair::go(QPoint p, int followed, bool horizontal, const QString& landedOn) {
    const Surface& pic = crosshair_.picDiagram;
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
    landedOn_ = landedOn;
    place(p);
    if (!shown_) {
        // Shown as a press of the mouse at the target and a move onto it would show it.
        picDiagram_MouseDown(crosshair_, LeftButton, 0, x_, y_);
        shown_ = true;
    }
    picDiagram_MouseMove(crosshair_, LeftButton, 0, x_, y_);
    emit moved(p.x());
    update();
    if (followed_ != 0 && horizontal && !speechHeld_) {
        emit steppedOnCurve(followed_, p.x());
    }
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

bool KeyboardCrosshair::showInColumn(int column) {
    if (mouseHeld_) {
        return false;
    }
    go(QPoint(column, position().y()), shown_ ? followed_ : 0, true, QString());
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
    landedOn_.clear();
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
        if (plotted_) {
            text += XUnit; // the twips of a plot area with no plot yet have no unit to say
        }
        text += u", Y: ";
        text += FormatSpokenReadout(y_);
        if (plotted_) {
            text += YUnit;
        }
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
        text += landedOn_;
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
            repeated_ = e->isAutoRepeat();
            key(*k, e->modifiers().testFlag(Qt::ShiftModifier));
            repeated_ = false;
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
    case QEvent::MouseButtonRelease: {
        const auto* e = static_cast<const QMouseEvent*>(event);
        // A left release runs MouseUp even when the plot area never saw its press (it went
        // to a menu that closed on it, or to another window), and MouseUp takes the one
        // crosshair away: the keyboard's goes with it, or the next key would step from a
        // place no longer shown and draw it without the press that sets its pen.
        if (e->button() == Qt::LeftButton) {
            release();
        }
        mouseHeld_ = e->buttons() != Qt::NoButton;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace telvaro
