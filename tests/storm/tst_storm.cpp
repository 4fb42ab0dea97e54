// A seeded storm of random input into the real main window: mouse, keys, access keys,
// composed input, focus moves, the plot area's crosshair keys, resizes, hiding, minimising
// and another window taking the activation, Space playing the curve and the keys that stop
// it, on a sound server of the storm's own. After every step the program must still hold
// what a user relies on, and once the window has gone nothing may sound. TELVARO_STORM_SEED and
// TELVARO_STORM_EVENTS override the seed and the number of events; the seed is printed with every
// failure.
#include "app/main_window.h"
#include "e2e/sound_server.h"
#include "e2e/x_session.h"
#include "surface/surface_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <memory>
#include <set>

using namespace telvaro;

namespace {

// Every colour the plot area may show once no crosshair is on it.
const std::set<Colour> PlotColours = {Rgb(239, 239, 222), Rgb(80, 80, 80), Rgb(0, 0, 0),
                                      Rgb(255, 0, 0),     Rgb(0, 0, 255),  Rgb(0, 192, 192)};

constexpr Colour Tint = Rgb(211, 240, 254);

quint64 envNumber(const char* name, quint64 fallback) {
    bool ok = false;
    const quint64 v = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? v : fallback;
}

Colour baseOf(const QLineEdit* f) {
    const QColor c = f->palette().color(QPalette::Base);
    return Rgb(c.red(), c.green(), c.blue());
}

} // namespace

class TestStorm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }
    void storm();

private:
    void step();
    void mouseEvent();
    void keyEvent();
    void windowEvent();
    void crosshairKeys();
    QString checkPlotPicture();
    QString closeMenu();
    void note(const QString& what);
    QString check() const;

    QRandomGenerator rng;
    std::unique_ptr<frmMain> w;
    SurfaceWidget* plot = nullptr;
    std::array<QLineEdit*, 5> fields{};
    bool leftJustReleased = false;
    Qt::MouseButtons held;
    // Evidence that the storm reached the program rather than bouncing off it.
    bool typedSomething = false, plotted = false, crosshairShown = false;
    bool keyboardCrosshairShown = false, comparedWithoutCrosshair = false;
    bool comparedCopy = false;
    QString copyBroken; // what a copy put on the clipboard that it should not have
    // The plot area's screen as it stood when no crosshair was on it since the last plot or
    // clear command; empty until then.
    QImage withoutCrosshair;
    bool commandRan = true;
    std::unique_ptr<QWidget> other; // another window, to take the activation away
    QStringList recent;             // the last steps, told with a failure
};

void TestStorm::storm() {
    const quint64 seed = envNumber("TELVARO_STORM_SEED", QRandomGenerator::global()->generate());
    const quint64 events = envNumber("TELVARO_STORM_EVENTS", 10000);
    rng.seed(quint32(seed));
    telvaro::e2e::SoundServer sound;
    QVERIFY2(sound.ok(), qPrintable("the sound server did not start: " + sound.log()));
    const QProcessEnvironment client = sound.clientEnvironment({});
    for (const QString& name : client.keys()) {
        qputenv(name.toLocal8Bit().constData(), client.value(name).toLocal8Bit());
    }
    telvaro::e2e::Recording recording(sound);
    QVERIFY2(recording.ok(), "parec did not record");
    w = std::make_unique<frmMain>();
    w->Load();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    plot = static_cast<SurfaceWidget*>(w->control(QStringLiteral("picDiagram")));
    for (int i = 0; i < 5; ++i) {
        fields[i] = static_cast<QLineEdit*>(w->control(QStringLiteral("txtPar(%1)").arg(i)));
    }
    for (const char* command : {"cmdPlot", "cmdClear"}) {
        connect(static_cast<QPushButton*>(w->control(QString::fromLatin1(command))),
                &QPushButton::clicked, this, [this] { commandRan = true; });
    }
    other = std::make_unique<QWidget>();
    other->resize(120, 80);
    // A copy made while no command has run since the plot area last showed no crosshair
    // must hold that very picture, whatever crosshair is on the screen at the time.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (!data || !data->hasImage() || commandRan || withoutCrosshair.isNull()) {
            return;
        }
        comparedCopy = true;
        const QImage copied =
            qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
        if (copied != withoutCrosshair && copyBroken.isEmpty()) {
            copyBroken =
                QStringLiteral("the copied picture is not the plot area without the crosshair");
        }
    });
    for (quint64 i = 0; i < events; ++i) {
        leftJustReleased = false;
        step();
        QCoreApplication::processEvents(); // repaints and focus changes, as a user's would
        for (const QLineEdit* f : fields) {
            typedSomething |= !f->text().isEmpty();
        }
        plotted |= w->plotSurface().ScaleMode() == ScaleMode::User;
        crosshairShown |= w->plotSurface().DrawMode() == DrawMode::XorPen;
        keyboardCrosshairShown |= w->keyboardCrosshair()->shown();
        QString broken = check();
        if (broken.isEmpty()) {
            broken = copyBroken;
        }
        if (broken.isEmpty()) {
            broken = checkPlotPicture();
        }
        if (!broken.isEmpty()) {
            QFAIL(qPrintable(QString("seed %1, event %2: %3\nlast steps:\n  %4")
                                 .arg(seed)
                                 .arg(i)
                                 .arg(broken, recent.join("\n  "))));
        }
    }
    if (events >= 1000) {
        QVERIFY2(typedSomething, qPrintable(QString("seed %1: nothing was typed").arg(seed)));
        QVERIFY2(plotted, qPrintable(QString("seed %1: nothing was plotted").arg(seed)));
        QVERIFY2(crosshairShown, qPrintable(QString("seed %1: no crosshair").arg(seed)));
        QVERIFY2(keyboardCrosshairShown,
                 qPrintable(QString("seed %1: no keyboard crosshair").arg(seed)));
        QVERIFY2(comparedWithoutCrosshair,
                 qPrintable(QString("seed %1: no picture was compared").arg(seed)));
        QVERIFY2(comparedCopy, qPrintable(QString("seed %1: no copy was compared").arg(seed)));
    }
    // Exit comes last, the way a user ends the session: with the window back on the screen
    // and active, since the storm may have left it hidden, minimised or behind another.
    w->showNormal();
    w->activateWindow();
    QVERIFY2(QTest::qWaitForWindowActive(w.get()),
             qPrintable(QString("seed %1: the window did not come back").arg(seed)));
    QTest::keyClick(w.get(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY2(!w->isVisible(), qPrintable(QString("seed %1: Alt+E did not close").arg(seed)));
    // The window gone, its sound goes with it: from 50 ms on, nothing but silence.
    w.reset();
    recording.take(0);
    const std::int64_t closed = recording.frames();
    const std::int64_t quiet = closed + telvaro::e2e::SoundRate / 20;
    QVERIFY2(telvaro::e2e::eventually(
                 [&] {
                     recording.take(20);
                     return recording.frames() >= quiet + telvaro::e2e::SoundRate / 2;
                 },
                 10000, 1),
             "the recording stopped");
    QVERIFY2(telvaro::e2e::rmsOf(recording.left, quiet, recording.frames()) +
                     telvaro::e2e::rmsOf(recording.right, quiet, recording.frames()) <
                 0.001,
             qPrintable(QString("seed %1: sound after the window closed").arg(seed)));
    if (events >= 1000) {
        QVERIFY2(!telvaro::e2e::stretchesOfSound(recording, 0).empty(),
                 qPrintable(QString("seed %1: nothing sounded").arg(seed)));
    }
}

void TestStorm::step() {
    // Input reaches only the active window; a hidden, minimised or inactive one waits
    // for the user to bring it back.
    if (!w->isVisible() || w->isMinimized() || !w->isActiveWindow()) {
        if (rng.bounded(2)) {
            w->showNormal();
            QApplication::setActiveWindow(w.get()); // as a click on its title bar would
            (void)QTest::qWaitForWindowActive(w.get(), 2000);
            note("show again");
        }
        return;
    }
    const int kind = rng.bounded(100);
    if (kind < 50) {
        mouseEvent();
    } else if (kind < 80) {
        keyEvent();
    } else if (kind < 93) {
        crosshairKeys();
    } else {
        windowEvent();
    }
}

void TestStorm::mouseEvent() {
    static const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    if (rng.bounded(8) == 0) { // a click into a field, to type there next
        QLineEdit* f = fields[rng.bounded(5)];
        QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(rng.bounded(f->width()), f->height() / 2));
        note("click into " + f->objectName());
        return;
    }
    const QRect inner = plot->innerRect();
    QPointF at;
    switch (rng.bounded(4)) {
    case 0:
    case 1: // inside the plot area
        at = QPointF(inner.x() + rng.bounded(inner.width()),
                     inner.y() + rng.bounded(inner.height()));
        break;
    case 2: // elsewhere in or near the window
        at = QPointF(rng.bounded(-300, 1100), rng.bounded(-500, 600));
        break;
    default: // far outside, as a held button drags the pointer off the screen
        at = QPointF(rng.bounded(-200000, 200000), rng.bounded(-200000, 200000));
        break;
    }
    const Qt::MouseButton button = buttons[rng.bounded(3)];
    QEvent::Type type = QEvent::MouseMove;
    switch (rng.bounded(6)) {
    case 0:
        type = QEvent::MouseButtonPress;
        break;
    case 1:
        type = QEvent::MouseButtonRelease;
        break;
    case 2:
        type = QEvent::MouseButtonDblClick;
        break;
    default:
        break;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        held |= button;
    } else if (type == QEvent::MouseButtonRelease) {
        held &= ~button;
    }
    const Qt::KeyboardModifiers mods(rng.bounded(8) << 25); // Shift, Ctrl, Alt in any mix
    QMouseEvent e(type, at, plot->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    QApplication::sendEvent(plot, &e);
    note(QString("mouse %1 button %2 held %3 at (%4, %5)")
             .arg(int(type))
             .arg(int(button))
             .arg(int(held))
             .arg(at.x())
             .arg(at.y()));
    leftJustReleased = type == QEvent::MouseButtonRelease && button == Qt::LeftButton;
    if (const QString closed = closeMenu(); !closed.isEmpty()) {
        note(closed);
    }
}

void TestStorm::keyEvent() {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
    const int pick = rng.bounded(100);
    if (pick < 3) {
        static const Qt::Key access[] = {Qt::Key_O, Qt::Key_C, Qt::Key_A, Qt::Key_D, Qt::Key_P};
        const Qt::Key key = access[rng.bounded(5)];
        QTest::keyClick(target, key, Qt::AltModifier);
        note(QString("alt+%1").arg(QChar(key)));
        // A button clicks a moment after its access key; wait for it, so that the storm
        // runs the same way whatever the machine's speed.
        QTest::qWait(120);
        return;
    }
    if (pick < 20) {
        const int run = 1 + rng.bounded(6);
        const int which = rng.bounded(3);
        const Qt::Key key = which == 2 ? Qt::Key_Return : Qt::Key_Tab;
        const Qt::KeyboardModifiers mods = which == 1 ? Qt::ShiftModifier : Qt::NoModifier;
        for (int i = 0; i < run; ++i) {
            QWidget* now = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
            QTest::keyClick(now, key, mods);
        }
        note(QString("%1 x %2").arg(QStringList{"tab", "shift+tab", "enter"}[which]).arg(run));
        return;
    }
    if (pick < 30) { // keys without a character, and the editing shortcuts
        static const Qt::Key keys[] = {Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Home,
                                       Qt::Key_End,    Qt::Key_Delete, Qt::Key_Backspace,
                                       Qt::Key_Escape, Qt::Key_Space};
        const Qt::KeyboardModifiers mods(rng.bounded(4) << 25);
        const Qt::Key key = keys[rng.bounded(8)];
        QTest::keyClick(target, key, mods);
        note(QString("key %1 mods %2 into %3")
                 .arg(int(key), 0, 16)
                 .arg(int(mods), 0, 16)
                 .arg(target->objectName()));
        if (rng.bounded(2)) {
            static const Qt::Key letters[] = {Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z,
                                              Qt::Key_A};
            QTest::keyClick(target, letters[rng.bounded(5)], Qt::ControlModifier);
            note("ctrl+letter");
        }
        return;
    }
    if (pick < 38) { // composed input: a dead key and what follows it, or an input tool
        static const QString commits[] = {QStringLiteral("\u00e9"),
                                          QStringLiteral("\u00e2"),
                                          QStringLiteral("\u20ac"),
                                          QStringLiteral(","),
                                          QStringLiteral("7"),
                                          QStringLiteral("1,5e"),
                                          QStringLiteral("\u4e2d\u6587"),
                                          QString()};
        const QString text = commits[rng.bounded(8)];
        const bool deadKey = rng.bounded(2);
        if (deadKey) {
            QKeyEvent dead(QEvent::KeyPress, Qt::Key_Dead_Acute, Qt::NoModifier, QString());
            QApplication::sendEvent(target, &dead);
        }
        QInputMethodEvent preedit(rng.bounded(2) ? QStringLiteral("e") : QString(), {});
        QApplication::sendEvent(target, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(target, &commit);
        note(QString("%1 commit \"%2\" into %3")
                 .arg(deadKey ? "dead key," : "input method", text, target->objectName()));
        return;
    }
    // A character of any code from -1 to 300, or above.
    int code = rng.bounded(-1, 302);
    if (code == 301) {
        static const int high[] = {0x00e9, 0x00b5, 0x20ac, 0x4e2d, 0xfffd};
        code = high[rng.bounded(5)];
    }
    const QString text = code >= 0 ? QString(QChar(char16_t(code))) : QString();
    const Qt::Key key = code >= 'a' && code <= 'z' ? Qt::Key(Qt::Key_A + code - 'a')
                        : code >= 32 && code < 127 ? Qt::Key(code)
                                                   : Qt::Key_unknown;
    note(QString("char %1 into %2").arg(code).arg(target->objectName()));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target,
                            &release);
}

void TestStorm::windowEvent() {
    switch (rng.bounded(6)) {
    case 5:
        // Another window takes the activation, as a click on it would.
        other->show();
        other->activateWindow();
        (void)QTest::qWaitForWindowActive(other.get(), 2000);
        note("another window active");
        break;
    case 0:
    case 1: {
        const QSize size(1 + rng.bounded(4000), 1 + rng.bounded(3000));
        w->resize(size);
        note(QString("resize %1 x %2").arg(size.width()).arg(size.height()));
        break;
    }
    case 2:
        w->hide();
        note("hide");
        break;
    case 3:
        w->showMinimized();
        note("minimise");
        break;
    default:
        w->showNormal();
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w.get(), 2000);
        note("show");
        break;
    }
}

// A burst of the plot area's crosshair keys into whatever has the focus, most often the
// plot area itself, reached from the last field by Tab as a keyboard user reaches it.
void TestStorm::crosshairKeys() {
    if (rng.bounded(3) == 0) {
        QTest::mouseClick(fields[4], Qt::LeftButton, {}, QPoint(4, fields[4]->height() / 2));
        QTest::keyClick(fields[4], Qt::Key_Tab);
        note("tab into the plot area");
    }
    static const Qt::Key keys[] = {Qt::Key_Left,     Qt::Key_Right,  Qt::Key_Up,   Qt::Key_Down,
                                   Qt::Key_Home,     Qt::Key_End,    Qt::Key_1,    Qt::Key_2,
                                   Qt::Key_3,        Qt::Key_PageUp, Qt::Key_4,    Qt::Key_Escape,
                                   Qt::Key_PageDown, Qt::Key_Space,  Qt::Key_Space};
    const int run = 1 + rng.bounded(8);
    QStringList typed;
    for (int i = 0; i < run; ++i) {
        const Qt::Key key = keys[rng.bounded(int(std::size(keys)))];
        const Qt::KeyboardModifiers mods = rng.bounded(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QTest::keyClick(target, key, mods);
        typed << QString("%1%2").arg(mods ? "shift+" : "").arg(int(key), 0, 16);
        // A copy with the crosshair shown, and now and then the plot area's menu, which
        // the next keys go to (Escape closes it, a letter may copy).
        switch (rng.bounded(8)) {
        case 0:
            QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
            typed << "ctrl+c";
            break;
        case 1: {
            QTest::keyClick(target, rng.bounded(2) ? Qt::Key_Menu : Qt::Key_F10,
                            rng.bounded(2) ? Qt::ShiftModifier : Qt::NoModifier);
            typed << "menu or f10";
            // A user closes the menu before anything else: with an item, or Escape.
            if (QWidget* menu = QApplication::activePopupWidget()) {
                static const Qt::Key choices[] = {Qt::Key_Escape, Qt::Key_P, Qt::Key_V, Qt::Key_B,
                                                  Qt::Key_Return};
                const Qt::Key choice = choices[rng.bounded(5)];
                QTest::keyClick(menu, choice);
                typed << QString("menu %1").arg(int(choice), 0, 16);
                if (QApplication::activePopupWidget() == menu) {
                    QTest::keyClick(menu, Qt::Key_Escape); // a disabled item's key
                }
            }
            break;
        }
        default:
            break;
        }
    }
    note("crosshair keys " + typed.join(' '));
}

// Whenever no crosshair is shown, neither a mouse drag's nor the keyboard's, the plot area
// shows the picture that the last command left, pixel for pixel.
QString TestStorm::checkPlotPicture() {
    if ((held & Qt::LeftButton) || w->keyboardCrosshair()->shown()) {
        return {};
    }
    const QImage& screen = w->plotSurface().screen();
    if (commandRan || withoutCrosshair.isNull()) {
        // A command ran since (perhaps during a drag): what it left is the picture now.
        withoutCrosshair = screen;
        commandRan = false;
        return {};
    }
    comparedWithoutCrosshair = true;
    if (screen == withoutCrosshair) {
        return {};
    }
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixel(x, y) != withoutCrosshair.pixel(x, y)) {
                return QStringLiteral(
                           "with no crosshair shown, device pixel (%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(screen.pixel(x, y) & 0xffffffu, 6, 16, QLatin1Char('0'))
                    .arg(withoutCrosshair.pixel(x, y) & 0xffffffu, 6, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

// The plot area's menu, if open, closed as a user closes it before anything else: with an
// item's key, Return on the active one, or Escape. The storm's other events go straight to
// their widgets and would pass an open menu by.
QString TestStorm::closeMenu() {
    QWidget* menu = QApplication::activePopupWidget();
    if (!menu) {
        return {};
    }
    static const Qt::Key choices[] = {Qt::Key_Escape, Qt::Key_P, Qt::Key_V, Qt::Key_B,
                                      Qt::Key_Return};
    const Qt::Key choice = choices[rng.bounded(5)];
    QTest::keyClick(menu, choice);
    if (QApplication::activePopupWidget() == menu) {
        QTest::keyClick(menu, Qt::Key_Escape); // a disabled item's key
    }
    return QString("menu %1").arg(int(choice), 0, 16);
}

void TestStorm::note(const QString& what) {
    recent << QString("%1 (focus %2)")
                  .arg(what, QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                         : QString("none"));
    if (recent.size() > 10) {
        recent.removeFirst();
    }
}

QString TestStorm::check() const {
    if (!w) {
        return QStringLiteral("the window is gone");
    }
    int tinted = 0;
    for (const QLineEdit* f : fields) {
        for (const QChar ch : f->text()) {
            if (!ch.isDigit() && ch != u'.' && ch != u'-') {
                return QStringLiteral("field %1 holds \"%2\"").arg(f->objectName(), f->text());
            }
        }
        if (baseOf(f) == Tint) {
            ++tinted;
            if (w->focusWidget() != f) {
                return QStringLiteral("%1 is tinted, the focus is in %2 (window %3)")
                    .arg(f->objectName(),
                         w->focusWidget() ? w->focusWidget()->objectName() : QString("none"),
                         w->isActiveWindow() ? "active" : "inactive");
            }
        }
    }
    if (tinted > 1) {
        return QStringLiteral("%1 fields are tinted").arg(tinted);
    }
    if (leftJustReleased) {
        const Surface& s = w->plotSurface();
        for (int y = 0; y < s.pixelHeight(); ++y) {
            for (int x = 0; x < s.pixelWidth(); ++x) {
                if (!PlotColours.count(s.screenPixel(x, y))) {
                    return QStringLiteral("crosshair pixel %1 at (%2, %3) after a release")
                        .arg(s.screenPixel(x, y), 6, 16, QLatin1Char('0'))
                        .arg(x)
                        .arg(y);
                }
            }
        }
    }
    return {};
}

QTEST_MAIN(TestStorm)
#include "tst_storm.moc"
