// The focus ring: a QFocusFrame (which Qt keeps out of the accessibility tree and moves with
// its control) given its own margins, mask and colour.
#include "focus_ring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleHintReturnMask>
#include <QStyleOption>

#include <functional>
#include <utility>

namespace telvaro {

namespace {

// The focus frame takes its margins and its mask from its style: the ring's place.
class RingStyle : public QProxyStyle {
public:
    RingStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) {
            return FocusRing::Thickness + FocusRing::Gap;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_FocusFrame_Mask) {
            if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returned)) {
                const QRect outer = option->rect;
                const int in = FocusRing::Thickness;
                mask->region = QRegion(outer).subtracted(outer.adjusted(in, in, -in, -in));
            }
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Hears every input event of the application, to know whether the keyboard or the mouse
// moved the focus last.
class InputWatch : public QObject {
public:
    InputWatch(QObject* parent, std::function<void(QEvent::Type)> heard)
        : QObject(parent), heard_(std::move(heard)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            heard_(event->type());
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void(QEvent::Type)> heard_;
};

bool withinWindow(const QWidget* w, const QWidget* window) {
    return w && window && w->window() == window && w != window;
}

} // namespace

FocusRing::FocusRing(QWidget* window)
    : QFocusFrame(window), window_(window), colour_(qRgb(0, 0, 0)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide(); // until a control is ringed
    input_ = new InputWatch(this, [this](QEvent::Type type) { heard(type); });
    qApp->installEventFilter(input_);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

FocusRing::~FocusRing() {
    qApp->removeEventFilter(input_);
}

void FocusRing::setColour(QRgb colour) {
    if (colour == colour_) {
        return;
    }
    colour_ = colour;
    update();
}

void FocusRing::follow(QWidget* now) {
    // The focus leaving for another window (a menu, the desktop) leaves the ring where it
    // is; it goes with the control's focus, and comes back with it.
    if (!now) {
        return;
    }
    const bool ring =
        fromKeyboard_ && withinWindow(now, window_) && !now->property("ownFocusMark").toBool();
    if (ring && !style_) {
        // Made when first wanted: a style is a Fusion of its own, nothing a start-up needs.
        style_ = new RingStyle;
        style_->setParent(this);
        setStyle(style_);
    }
    setWidget(ring ? now : nullptr);
}

void FocusRing::heard(QEvent::Type type) {
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        fromKeyboard_ = true;
        return;
    }
    fromKeyboard_ = false;
    // A click anywhere, on the control that has the focus too, takes the ring away.
    if (widget()) {
        setWidget(nullptr);
    }
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(colour_)); // the mask leaves the ring alone
}

} // namespace telvaro
