// Keeps the window's look its own: the light palette, the controls' font and no icon theme.
#include "own_look.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QIcon>
#include <QPointer>

namespace telvaro {

namespace {

// Some platform themes (qt6ct) set their own application font a moment after start-up;
// what Qt shows of its own (a field's context menu) would then speak in another face, or
// in the same family at the theme's size or weight. The controls' whole font (family,
// size in points or pixels, weight, style) is put back once the change is through.
class FontKeeper : public QObject {
public:
    explicit FontKeeper(QObject* parent) : QObject(parent) {}
    void keep(const QFont& font) { font_ = font; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationFontChange) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (QApplication::font() != font_) {
                        QApplication::setFont(font_);
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QFont font_;
};

} // namespace

QPalette LightPalette() {
    // Fusion derives every shade from one light grey; a desktop theme would hand it its
    // own base colours, dark ones included, so the grey is given here.
    const QColor ground(239, 239, 239);
    const QColor light = ground.lighter(150);
    const QColor mid = ground.darker(130);
    const QColor dark = ground.darker(150);
    const QColor shadow = dark.darker(135);
    QColor placeholder(Qt::black);
    placeholder.setAlpha(128);

    QPalette p(Qt::black, ground, light, dark, mid, Qt::black, Qt::white);
    p.setColor(QPalette::Midlight, mid.lighter(110));
    p.setColor(QPalette::Button, ground);
    p.setColor(QPalette::Shadow, shadow);
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, Qt::blue);
    p.setColor(QPalette::LinkVisited, Qt::magenta);
    p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::PlaceholderText, placeholder);

    // What a disabled control shows: greyed text on the ground colour.
    const QColor greyed(190, 190, 190);
    p.setColor(QPalette::Disabled, QPalette::WindowText, greyed);
    p.setColor(QPalette::Disabled, QPalette::Text, greyed);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, greyed);
    p.setColor(QPalette::Disabled, QPalette::Base, ground);
    p.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    p.setColor(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    return p;
}

void KeepOwnLook(const QFont& font) {
    QApplication::setPalette(LightPalette());
    QApplication::setFont(font);
    static QPointer<FontKeeper> keeper; // one for the application, however often called
    if (!keeper) {
        keeper = new FontKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
    keeper->keep(font);
    // The freedesktop fallback theme, as where no desktop names one: it has no pictures for
    // the context menu's entries, which then shows its texts alone, at the same width.
    QIcon::setThemeName(QStringLiteral("hicolor"));
}

} // namespace telvaro
