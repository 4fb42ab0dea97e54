// The real telvaro binary on Wayland (Qt's Wayland platform under a headless sway), each
// state compared pixel for pixel with the same binary doing the same on a bare Xvfb.
#include "curve_figures.h"
#include "e2e/on_screen.h"
#include "e2e/x_session.h"
#include "layout_figures.h"
#include "wayland_session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace telvaro;
using namespace telvaro::e2e;
using namespace telvaro::wayland;

namespace {

constexpr QRgb Red = 0xff0000, Blue = 0x0000ff, Teal = 0x00c0c0;
constexpr QRgb XorOverBackground = 0x1010de, Tint = 0xd3f0fe;

// The layout's client area as created, in pixels: 11880 x 8115 twips. On Wayland the
// window keeps it, since sway places the window and its frame is not the program's to
// know; on a bare X server the window is 800 x 568, and these are its first pixels.
constexpr QSize Layout(792, 541);
constexpr QSize Output(1024, 768);
// Where the pointer waits between the steps, on both screens: off the window, in the
// screen's bottom-right corner. sway's headless output paints the cursor into its
// screenshots, and a cursor over a button would also light it up.
constexpr QPoint Away(1020, 764);
// The cursor is an image of the theme's size with its hot spot on the pointer, so it lies
// within this many pixels of the pointer on every side. Both sway and Qt take the size
// from XCURSOR_SIZE, set for both.
constexpr int CursorSize = 24;

// The plot area's drawing area in the layout's pixels, counted from the client corner.
QRect plotInner() {
    const int b = test::PlotBorderPx;
    return onScreen(QRect(QPoint(0, 0), Layout), "picDiagram").adjusted(b, b, -b, -b);
}

// How two pictures of the layout differ: how many pixels, and where.
QString difference(const QImage& a, const QImage& b, const QRegion& skip = {}) {
    if (a.size() != b.size()) {
        return QStringLiteral("sizes %1 x %2 and %3 x %4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    }
    int n = 0;
    QRect where;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!skip.contains(QPoint(x, y)) &&
                (a.pixel(x, y) & 0xffffffu) != (b.pixel(x, y) & 0xffffffu)) {
                ++n;
                where |= QRect(x, y, 1, 1);
            }
        }
    }
    return QStringLiteral("%1 pixels differ, within %2 x %3 at (%4, %5) of the client area")
        .arg(n)
        .arg(where.width())
        .arg(where.height())
        .arg(where.x())
        .arg(where.y());
}

bool same(const QImage& a, const QImage& b, const QRegion& skip = {}) {
    return a.size() == b.size() && difference(a, b, skip).startsWith(QLatin1String("0 pixels"));
}

QStringList xy(QPoint p) {
    return {QString::number(p.x()), QString::number(p.y())};
}

} // namespace

class TestWayland : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void plotAndClearAsOnX11();
    void crosshairDragAsOnX11();
    void keyboardCrosshairAsOnX11();
    void copyAsOnX11();
    void copyMenuFromTheMouseAndTheKeys();
    void aClipboardManagerKeepsTheCopy_data();
    void aClipboardManagerKeepsTheCopy();
    void eachReadKeepsTheCopyServed();
    void aCopyTakenOverIsNotWaitedFor();
    void aReaderThatNeverFinishesEndsWithinFiveSeconds();
    void exitByAltE();
    void exitByTheCompositorsClose();
    void manyClosesAllEnd();
    void endsWithoutQtsTeardown_data();
    void endsWithoutQtsTeardown();

private:
    // The layout's pixels on X11 once `ready` holds there and the screen has stopped
    // changing: the reference for the same state on Wayland.
    QImage settledOnX11(const std::function<bool(const QImage&)>& ready, const char* what);
    // Whether Wayland shows those very pixels, but for `skip`, before the time is up.
    bool waylandShows(const QImage& expected, const QRegion& skip = {});
    // "Print Plots" on both: X11's pixels once curve 1 shows there, or a null image when
    // Wayland does not show the same (the difference is told).
    QImage plottedOnBoth();
    // The same keys to both programs, and the pointer to the same place on both; false
    // when the Wayland input driver did not carry it out.
    bool keys(const QString& keys);
    bool pointerTo(QPoint inLayout);
    bool pointerAway();
    QProcessEnvironment programEnvironment(QProcessEnvironment env) const;
    QString endedWell(WaylandApp& a, int close, bool byKey);
    // A plot on Wayland, a click that gives the plot area the focus and Ctrl+C, once
    // wl-paste lists the copy's picture and values; the plot area as it showed goes into
    // `shown`.
    bool plotAndCopy(QImage& shown);
    // Starts a reader that reads the copy's text again and again, as long as the clipboard
    // offers text and no file `stop` exists: a clipboard manager that is never done.
    void startReadingOnAndOn(QProcess& reader, const QString& stop);

    std::unique_ptr<WaylandSession> wl;
    std::unique_ptr<XSession> x;
    std::unique_ptr<WaylandApp> wlApp;
    std::unique_ptr<App> xApp;
    QRect wlClient, xClient; // the layout's pixels on each screen
    QImage started;          // X11's at the start
    QImage lastWayland;
};

void TestWayland::initTestCase() {
    qputenv("XCURSOR_SIZE", QByteArray::number(CursorSize)); // for sway and the programs
    wl = std::make_unique<WaylandSession>(Output, QStringLiteral(TELVARO_WL_INPUT));
    QVERIFY2(wl->ok(), "the Wayland session (sway, its bus, the input driver) did not start");
    x = std::make_unique<XSession>(Output, false);
    QVERIFY2(x->ok(), "Xvfb did not start");
    for (const char* tool : {"wl-paste", "wl-copy"}) { // wl-clipboard's
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    }
    QVERIFY(wl->pointerTo(Away));
    QVERIFY(!x->run("xdotool", QStringList{"mousemove", "--sync"} + xy(Away)).isNull());
}

QProcessEnvironment TestWayland::programEnvironment(QProcessEnvironment env) const {
    env.insert("LC_ALL", "C.UTF-8");
    return env;
}

void TestWayland::init() {
    if (QTest::currentTestFunction() == QByteArray("manyClosesAllEnd") ||
        QTest::currentTestFunction() == QByteArray("endsWithoutQtsTeardown")) {
        return; // they start their own
    }
    wlApp = std::make_unique<WaylandApp>(*wl, QStringLiteral(TELVARO_BINARY),
                                         programEnvironment(wl->environment()));
    xApp = std::make_unique<App>(*x, QStringLiteral(TELVARO_BINARY),
                                 programEnvironment(x->environment()));
    QVERIFY2(wlApp->waitForWindow(), "sway shows no focused window Telvaro");
    QVERIFY2(xApp->waitForWindow(), "the window Telvaro did not appear on X11");
    const QRect shown = wlApp->clientRect();
    QCOMPARE(shown.size(), Layout);
    QVERIFY2(QRect(QPoint(0, 0), Output).contains(shown), "the window is not whole on the output");
    wlClient = shown;
    xClient = QRect(xApp->clientRect().topLeft(), Layout);
    // The start, with the keyboard focus in the first field, tinted, and its caret.
    const QRect field0 = onScreen(QRect(QPoint(0, 0), Layout), "txtPar(0)");
    started = settledOnX11(
        [&](const QImage& s) {
            return (s.pixel(field0.topLeft() + QPoint(5, field0.height() / 2)) & 0xffffffu) == Tint;
        },
        "the start");
    QVERIFY2(waylandShows(started),
             qPrintable("the start differs from X11: " + difference(lastWayland, started)));
}

void TestWayland::cleanup() {
    wlApp.reset();
    xApp.reset();
}

QImage TestWayland::settledOnX11(const std::function<bool(const QImage&)>& ready,
                                 const char* what) {
    const QImage shot = x->stillScreenshot(ready, 8000, xClient);
    if (shot.isNull()) {
        qWarning("X11 did not reach %s", what);
        return {};
    }
    return shot;
}

bool TestWayland::waylandShows(const QImage& expected, const QRegion& skip) {
    const bool shown = !expected.isNull() && eventually(
                                                 [&] {
                                                     lastWayland = wl->screenshot().copy(wlClient);
                                                     return same(lastWayland, expected, skip);
                                                 },
                                                 8000);
    // To look at what was compared: TELVARO_WAYLAND_SHOTS names a folder for the pairs.
    if (const QString folder = qEnvironmentVariable("TELVARO_WAYLAND_SHOTS"); !folder.isEmpty()) {
        static int n = 0;
        const QString name = QStringLiteral("%1/%2-%3")
                                 .arg(folder)
                                 .arg(++n, 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(QTest::currentTestFunction()));
        expected.save(name + "-x11.png");
        lastWayland.save(name + "-wayland.png");
    }
    return shown;
}

QImage TestWayland::plottedOnBoth() {
    const QRect inner = plotInner();
    if (!keys(QStringLiteral("alt+o"))) {
        return {};
    }
    const QImage plotted =
        settledOnX11([&](const QImage& s) { return count(s, inner, Red) > 100; }, "the plot");
    if (!waylandShows(plotted)) {
        qWarning().noquote() << "\"Print Plots\" differs from X11:"
                             << difference(lastWayland, plotted);
        return {};
    }
    return plotted;
}

bool TestWayland::keys(const QString& k) {
    xApp->key(k);
    return wl->key(k);
}

bool TestWayland::pointerTo(QPoint inLayout) {
    xApp->mouse(QStringList{"mousemove", "--sync"} + xy(xClient.topLeft() + inLayout));
    return wl->pointerTo(wlClient.topLeft() + inLayout);
}

bool TestWayland::pointerAway() {
    xApp->mouse(QStringList{"mousemove", "--sync"} + xy(Away));
    return wl->pointerTo(Away);
}

void TestWayland::plotAndClearAsOnX11() {
    const QRect inner = plotInner();
    // Typed into the first field, where the focus starts: the comma becomes a point, and
    // Enter moves on to the next field.
    const QRect field0 = onScreen(QRect(QPoint(0, 0), Layout), "txtPar(0)");
    const QRect field1 = onScreen(QRect(QPoint(0, 0), Layout), "txtPar(1)");
    xApp->type(QStringLiteral("7,5"));
    QVERIFY(wl->type(QStringLiteral("7,5")));
    QVERIFY(keys(QStringLiteral("Return")));
    const QImage typed = settledOnX11(
        [&](const QImage& s) {
            return (s.pixel(field1.topLeft() + QPoint(5, field1.height() / 2)) & 0xffffffu) ==
                       Tint &&
                   s.copy(field0) != started.copy(field0);
        },
        "the typed field");
    QVERIFY2(waylandShows(typed),
             qPrintable("the typed field differs from X11: " + difference(lastWayland, typed)));
    QVERIFY(keys(QStringLiteral("alt+o")));
    const QImage plotted = settledOnX11(
        [&](const QImage& s) {
            return count(s, inner, Red) > 100 && count(s, inner, Blue) > 100 &&
                   count(s, inner, Teal) > 100;
        },
        "the plot");
    QVERIFY2(waylandShows(plotted),
             qPrintable("\"Print Plots\" differs from X11: " + difference(lastWayland, plotted)));
    QVERIFY(keys(QStringLiteral("alt+c")));
    const QImage cleared = settledOnX11(
        [&](const QImage& s) {
            return count(s, inner, Red) == 0 && count(s, inner, Blue) == 0 &&
                   count(s, inner, Teal) == 0;
        },
        "the cleared plot area");
    QVERIFY2(waylandShows(cleared),
             qPrintable("\"Clear Plots\" differs from X11: " + difference(lastWayland, cleared)));
}

void TestWayland::crosshairDragAsOnX11() {
    const QRect inner = plotInner();
    const QImage plotted = plottedOnBoth();
    QVERIFY(!plotted.isNull());
    // A drag from one place in the plot area to another, as a hand makes it: the pointer
    // comes to rest, the button goes down, the pointer moves while it is held.
    const QPoint from = inner.topLeft() + QPoint(150, 120), to = inner.topLeft() + QPoint(400, 60);
    QVERIFY(pointerTo(from));
    QVERIFY(wl->press());
    xApp->mouse({"mousedown", "1"});
    QVERIFY(pointerTo(from + QPoint(5, 5)));
    QVERIFY(pointerTo(to));
    const QImage held =
        settledOnX11([&](const QImage& s) { return count(s, inner, XorOverBackground) > 50; },
                     "the crosshair while the button is held");
    // The pointer must stay where the crosshair is; sway paints its cursor there.
    const QRegion cursor(QRect(to - QPoint(CursorSize, CursorSize), QSize(2, 2) * CursorSize));
    QVERIFY2(waylandShows(held, cursor),
             qPrintable("the crosshair while the button is held differs from X11: " +
                        difference(lastWayland, held, cursor)));
    QVERIFY(wl->release());
    xApp->mouse({"mouseup", "1"});
    QVERIFY(pointerAway());
    // Every pixel back as it stood before the press, on both.
    QVERIFY2(!settledOnX11([&](const QImage& s) { return s.copy(inner) == plotted.copy(inner); },
                           "the plot area as before the press")
                  .isNull(),
             "X11 did not restore the plot area on release");
    QVERIFY2(waylandShows(plotted, QRegion(QRect(QPoint(0, 0), Layout)).subtracted(inner)),
             qPrintable("the plot area after the release differs from before the press: " +
                        difference(lastWayland, plotted,
                                   QRegion(QRect(QPoint(0, 0), Layout)).subtracted(inner))));
    // And the whole window as on X11 (the focus went to the plot area with the press).
    const QImage released = settledOnX11([](const QImage&) { return true; }, "the release");
    QVERIFY2(waylandShows(released), qPrintable("the window after the release differs from X11: " +
                                                difference(lastWayland, released)));
}

void TestWayland::keyboardCrosshairAsOnX11() {
    // From the first field, where the focus starts, Tab goes through the other four and
    // then to the plot area, which shows its focus frame.
    const QRect inner = plotInner();
    QVERIFY(keys(QStringLiteral("Tab Tab Tab Tab Tab")));
    const QRect frame = onScreen(QRect(QPoint(0, 0), Layout), "picDiagram");
    const QImage focused = settledOnX11(
        [&](const QImage& s) {
            return s.copy(frame.left(), frame.top(), frame.width(), 1) !=
                   started.copy(frame.left(), frame.top(), frame.width(), 1);
        },
        "the plot area's focus frame");
    QVERIFY2(waylandShows(focused), qPrintable("the plot area with the focus differs from X11: " +
                                               difference(lastWayland, focused)));
    // The first key shows the crosshair in the middle, then a pixel for each, ten with
    // Shift; End takes it to the right edge, Page Up (Prior) to the top.
    QVERIFY(keys(QStringLiteral("Right Down Down shift+Right")));
    const QImage moved =
        settledOnX11([&](const QImage& s) { return count(s, inner, XorOverBackground) > 50; },
                     "the keyboard crosshair");
    QVERIFY2(waylandShows(moved), qPrintable("the keyboard crosshair differs from X11: " +
                                             difference(lastWayland, moved)));
    QVERIFY(keys(QStringLiteral("End Prior")));
    const QImage corner = settledOnX11(
        [&](const QImage& s) { return s != moved && count(s, inner, XorOverBackground) > 50; },
        "the crosshair in the top-right corner");
    QVERIFY2(waylandShows(corner),
             qPrintable("End and Page Up differ from X11: " + difference(lastWayland, corner)));
    QVERIFY(keys(QStringLiteral("Escape")));
    const QImage gone =
        settledOnX11([&](const QImage& s) { return s.copy(inner) == focused.copy(inner); },
                     "the plot area without the crosshair");
    QVERIFY2(waylandShows(gone),
             qPrintable("Escape differs from X11: " + difference(lastWayland, gone)));

    // After a plot, onto curve 2 in the crosshair's column and along it. The access key
    // takes the focus to its button; eight Tabs go on past Exit and Clear Plots, round to
    // the first field and through the five to the plot area.
    const QImage plotted = plottedOnBoth();
    QVERIFY(!plotted.isNull());
    QVERIFY(keys(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab Tab")));
    const QImage focusedAfterPlot = settledOnX11(
        [&](const QImage& s) {
            return s.copy(frame.left(), frame.top(), frame.width(), 1) !=
                   plotted.copy(frame.left(), frame.top(), frame.width(), 1);
        },
        "the plot area's focus frame after the plot");
    QVERIFY2(waylandShows(focusedAfterPlot),
             qPrintable("the plotted plot area with the focus differs from X11: " +
                        difference(lastWayland, focusedAfterPlot)));
    QVERIFY(keys(QStringLiteral("Right Down Right 2 Left Left Left Left Left")));
    const QImage following =
        settledOnX11([&](const QImage& s) { return count(s, inner, XorOverBackground) > 50; },
                     "the crosshair on curve 2");
    QVERIFY2(waylandShows(following), qPrintable("following curve 2 differs from X11: " +
                                                 difference(lastWayland, following)));
    QVERIFY(keys(QStringLiteral("Escape")));
    const QImage restored =
        settledOnX11([&](const QImage& s) { return s.copy(inner) == plotted.copy(inner); },
                     "the plot without the crosshair");
    QVERIFY2(waylandShows(restored), qPrintable("Escape after the plot differs from X11: " +
                                                difference(lastWayland, restored)));
}

// Ctrl+C while the left button holds the crosshair, read back with wl-paste through the
// compositor as any other program reads the clipboard: the picture is the plot area as it
// showed before the press, and the values are X11's, byte for byte.
void TestWayland::copyAsOnX11() {
    const QRect inner = plotInner();
    const QImage plotted = plottedOnBoth();
    QVERIFY(!plotted.isNull());
    const QPoint at = inner.topLeft() + QPoint(300, 100);
    QVERIFY(pointerTo(at));
    QVERIFY(wl->press());
    xApp->mouse({"mousedown", "1"});
    QVERIFY(pointerTo(at + QPoint(4, 3)));
    const QImage held =
        settledOnX11([&](const QImage& s) { return count(s, inner, XorOverBackground) > 50; },
                     "the crosshair while the button is held");
    const QRegion cursor(
        QRect(at + QPoint(4, 3) - QPoint(CursorSize, CursorSize), QSize(2, 2) * CursorSize));
    QVERIFY2(waylandShows(held, cursor), qPrintable("the crosshair differs from X11: " +
                                                    difference(lastWayland, held, cursor)));
    QVERIFY(wl->key(QStringLiteral("ctrl+c")));
    QVERIFY(!x->run("xdotool", {"key", "ctrl+c"}).isNull()); // the button stays down
    QByteArray types;
    QVERIFY2(eventually([&] {
                 types = wl->run("wl-paste", {"--list-types"});
                 return types.split('\n').contains("image/png") &&
                        types.split('\n').contains("text/plain");
             }),
             qPrintable("wl-paste lists no picture and values: " + QString::fromUtf8(types)));
    const QImage picture = QImage::fromData(wl->run("wl-paste", {"-t", "image/png"}), "PNG");
    QCOMPARE(picture.size(), inner.size());
    QVERIFY2(picture.convertToFormat(QImage::Format_RGB32) ==
                 plotted.copy(inner).convertToFormat(QImage::Format_RGB32),
             "the picture is not the plot area without the crosshair");
    QVERIFY2(same(wl->screenshot().copy(wlClient), held, cursor),
             "the screen lost the crosshair with the copy");
    const QByteArray text = wl->run("wl-paste", {"-n", "-t", "text/plain"});
    QCOMPARE(text.count('\n'), 678); // the header and 677 samples
    QByteArray onX11;
    QVERIFY(eventually([&] {
        onX11 = x->run("xclip", {"-selection", "clipboard", "-t", "UTF8_STRING", "-o"}).toUtf8();
        return !onX11.isEmpty();
    }));
    QCOMPARE(text, onX11);
    QVERIFY(wl->release());
    xApp->mouse({"mouseup", "1"});
    QVERIFY(pointerAway());
}

// The plot area's menu on Wayland, a popup the compositor places: from a right click and
// from Shift+F10, each item's result read back with wl-paste.
void TestWayland::copyMenuFromTheMouseAndTheKeys() {
    const QRect inner = plotInner();
    QVERIFY(wl->key(QStringLiteral("alt+o")));
    QImage plotted;
    QVERIFY2(eventually(
                 [&] {
                     plotted = wl->screenshot().copy(wlClient);
                     return count(plotted, inner, Red) > 100 && count(plotted, inner, Teal) > 100;
                 },
                 8000),
             "Alt+O drew no curves");
    auto offers = [&](bool picture, bool text) {
        QByteArray types;
        const bool ok = eventually([&] {
            types = wl->run("wl-paste", {"--list-types"});
            const QList<QByteArray> t = types.split('\n');
            return t.contains("image/png") == picture && t.contains("text/plain") == text &&
                   !t.contains("cleared/by-the-test");
        });
        if (!ok) {
            qWarning("wl-paste lists: %s", types.constData());
        }
        return ok;
    };
    auto clear = [&] {
        // wl-copy leaves a copy of itself behind as the owner, until another program takes
        // the selection.
        return !wl->run("wl-copy", {"-t", "cleared/by-the-test", "cleared"}).isNull() &&
               eventually([&] {
                   return wl->run("wl-paste", {"--list-types"}).contains("cleared/by-the-test");
               });
    };
    auto menuShownBeside = [&](QPoint at) { // in the layout's pixels
        const QRect beside(at + QPoint(8, 8), QSize(40, 10));
        return eventually(
            [&] { return wl->screenshot().copy(wlClient).copy(beside) != plotted.copy(beside); },
            8000);
    };
    const QPoint at = inner.topLeft() + QPoint(120, 60);
    QVERIFY(clear());
    QVERIFY(wl->pointerTo(wlClient.topLeft() + at));
    QVERIFY(wl->click(3));
    QVERIFY2(menuShownBeside(at), "a right click opened no menu");
    QVERIFY(wl->key(QStringLiteral("v")));
    QVERIFY2(offers(false, true), "\"Copy Values\" did not copy the values alone");
    QVERIFY(wl->pointerTo(Away));
    QVERIFY2(eventually(
                 [&] { return wl->screenshot().copy(wlClient).copy(inner) == plotted.copy(inner); },
                 8000),
             "the menu did not go");
    // The right click gave the plot area the focus: Shift+F10 opens the menu in its middle.
    QVERIFY(clear());
    QVERIFY(wl->key(QStringLiteral("shift+F10")));
    QVERIFY2(menuShownBeside(inner.topLeft() + QPoint(338, 130)), "Shift+F10 opened no menu");
    QVERIFY(wl->key(QStringLiteral("Down Down Return")));
    QVERIFY2(offers(true, true), "\"Copy Both\" did not copy the picture and the values");
    QVERIFY(clear());
    QVERIFY(wl->key(QStringLiteral("shift+F10")));
    QVERIFY2(menuShownBeside(inner.topLeft() + QPoint(338, 130)), "Shift+F10 opened no menu");
    QVERIFY(wl->key(QStringLiteral("Return")));
    QVERIFY2(offers(true, false), "\"Copy Picture\" did not copy the picture alone");
}

// A clipboard manager of the compositor's, as mutter's own, Klipper or wl-clip-persist: it
// reads the selection through the data device when the selection is set, while its owner
// runs, and keeps what it read once the owner has gone (sway has none of its own). Here one
// wl-paste --watch per type stands in, each putting what it read into a file, by a rename
// so that a file seen is whole. Alt+E once the manager has the copy; at once after Ctrl+C;
// and at once while the manager is busy (stopped), so that it asks for the types only once
// the window has gone: in each case it keeps the copy.
void TestWayland::aClipboardManagerKeepsTheCopy_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("busy");
    QTest::newRow("Alt+E once the manager has read") << "ctrl+c" << false;
    QTest::newRow("Alt+E right after Ctrl+C") << "ctrl+c alt+e" << false;
    QTest::newRow("the manager asks once the window has gone") << "ctrl+c alt+e" << true;
}

void TestWayland::aClipboardManagerKeepsTheCopy() {
    QFETCH(QString, keys);
    QFETCH(bool, busy);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    struct Watch {
        Watch(const char* t, const QString& f) : type(QString::fromLatin1(t)), file(f) {}
        ~Watch() {
            ::kill(pid_t(process.processId()), SIGCONT);
            process.kill();
            process.waitForFinished(3000);
        }
        QString type, file;
        QProcess process;
    } watches[] = {{"image/png", dir.filePath("png")}, {"text/plain", dir.filePath("text")}};
    auto kept = [](const Watch& w) {
        QFile f(w.file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (Watch& w : watches) {
        w.process.setProcessEnvironment(wl->environment());
        w.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wl->start(w.process, "wl-paste",
                  {"-t", w.type, "--watch", "sh", "-c", R"(cat >"$0.part" && mv "$0.part" "$0")",
                   w.file});
        // It listens once it has read a marker offered in its type.
        QVERIFY(!wl->run("wl-copy", {"-t", w.type, "listening"}).isNull());
        QVERIFY2(eventually([&] { return kept(w).trimmed() == "listening"; }),
                 qPrintable("the stand-in manager for " + w.type + " does not listen"));
    }
    const QRect inner = plotInner();
    QVERIFY(!plottedOnBoth().isNull());
    // A click gives the plot area the focus; its crosshair goes with the release.
    const QImage before = wl->screenshot().copy(wlClient);
    QVERIFY(wl->pointerTo(wlClient.topLeft() + inner.topLeft() + QPoint(200, 150)));
    QVERIFY(wl->click(1));
    QVERIFY(wl->pointerTo(Away));
    QImage shown;
    QVERIFY2(eventually([&] {
                 shown = wl->screenshot().copy(wlClient).copy(inner);
                 return shown == before.copy(inner);
             }),
             "the crosshair did not go with the release");
    auto read = [&](const Watch& w) {
        const QByteArray b = kept(w);
        return !b.isEmpty() && b.trimmed() != "listening";
    };
    auto managerHasIt = [&] { return read(watches[0]) && read(watches[1]); };
    for (Watch& w : watches) {
        QVERIFY(!busy || ::kill(pid_t(w.process.processId()), SIGSTOP) == 0);
    }
    QVERIFY(wl->key(keys));
    if (!keys.contains("alt+e")) {
        QVERIFY2(eventually(managerHasIt), "the manager read nothing while the program ran");
        QVERIFY(wl->key(QStringLiteral("alt+e")));
    }
    if (busy) {
        QVERIFY2(eventually([&] { return !wlApp->hasWindow(); }), "Alt+E did not close the window");
        for (Watch& w : watches) {
            QVERIFY(::kill(pid_t(w.process.processId()), SIGCONT) == 0);
        }
    }
    QVERIFY2(wlApp->waitForExit(5000), "Alt+E did not end the program");
    QCOMPARE(wlApp->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(wlApp->process().exitCode(), 0);
    QVERIFY2(eventually(managerHasIt), "the manager kept no picture and values of the copy");
    const QImage picture = QImage::fromData(kept(watches[0]), "PNG");
    QCOMPARE(picture.size(), inner.size());
    QVERIFY2(picture.convertToFormat(QImage::Format_RGB32) ==
                 shown.convertToFormat(QImage::Format_RGB32),
             "the manager's picture is not the plot area as it showed");
    const QString problem = test::valuesProblem(QString::fromUtf8(kept(watches[1])), ".");
    QVERIFY2(problem.isEmpty(), qPrintable("the manager's values: " + problem));
}

bool TestWayland::plotAndCopy(QImage& shown) {
    const QRect inner = plotInner();
    if (!wl->key(QStringLiteral("alt+o")) || !eventually(
                                                 [&] {
                                                     shown = wl->screenshot().copy(wlClient);
                                                     return count(shown, inner, Red) > 100 &&
                                                            count(shown, inner, Teal) > 100;
                                                 },
                                                 8000)) {
        qWarning("Alt+O drew no curves");
        return false;
    }
    const QImage plotted = shown;
    if (!wl->pointerTo(wlClient.topLeft() + inner.topLeft() + QPoint(200, 150)) || !wl->click(1) ||
        !wl->pointerTo(Away) ||
        !eventually(
            [&] { return wl->screenshot().copy(wlClient).copy(inner) == plotted.copy(inner); },
            8000)) {
        qWarning("the click into the plot area left something in it");
        return false;
    }
    shown = plotted.copy(inner);
    if (!wl->key(QStringLiteral("ctrl+c")) || !eventually([&] {
            const QList<QByteArray> t = wl->run("wl-paste", {"--list-types"}).split('\n');
            return t.contains("image/png") && t.contains("text/plain");
        })) {
        qWarning("Ctrl+C put no picture and values on the clipboard");
        return false;
    }
    return true;
}

void TestWayland::startReadingOnAndOn(QProcess& reader, const QString& stop) {
    reader.setProcessEnvironment(wl->environment());
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wl->start(
        reader, "sh",
        {"-c", R"(while [ ! -e "$0" ] && wl-paste -n -t text/plain >/dev/null; do :; done)", stop});
}

namespace {

// Ends a reader the test started, whatever it is doing.
struct Ending {
    QProcess& p;
    ~Ending() {
        p.kill();
        p.waitForFinished(3000);
    }
};

} // namespace

// A read of the copy is a use of it as much as the copy itself: a clipboard manager that
// goes on reading keeps the end serving, and the form it reads last, after the window has
// gone and more than a second after the copy, is whole. A second is the program's wait for
// one more read, so the copy is let grow older than that while the reads go on.
void TestWayland::eachReadKeepsTheCopyServed() {
    QImage shown;
    QVERIFY(plotAndCopy(shown));
    QElapsedTimer sinceCopy;
    sinceCopy.start();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stop = dir.filePath("stop");
    QProcess reader;
    Ending ending{reader};
    startReadingOnAndOn(reader, stop);
    QVERIFY(reader.waitForStarted(5000));
    QVERIFY(eventually([&] { return sinceCopy.elapsed() > 1500; }, 3000, 50));
    QVERIFY2(reader.state() == QProcess::Running, "the reader stopped reading");
    QVERIFY(wl->key(QStringLiteral("alt+e")));
    QVERIFY2(eventually([&] { return !wlApp->hasWindow(); }), "Alt+E did not close the window");
    const QImage picture = QImage::fromData(wl->run("wl-paste", {"-t", "image/png"}), "PNG");
    QVERIFY2(!picture.isNull(), "the picture read after the window had gone is no PNG");
    QVERIFY2(picture.convertToFormat(QImage::Format_RGB32) ==
                 shown.convertToFormat(QImage::Format_RGB32),
             "the picture read late is not the plot area as it showed");
    QFile stopping(stop);
    QVERIFY(stopping.open(QIODevice::WriteOnly));
    QVERIFY2(reader.waitForFinished(5000), "the reader did not stop");
    QVERIFY2(wlApp->waitForExit(5000), "the program did not end once the reads had stopped");
    QCOMPARE(wlApp->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(wlApp->process().exitCode(), 0);
}

// Once another program has taken the clipboard, the end has no copy of its own to serve
// and does not wait for one more read: the process has ended before a copy of its own, last
// read when the other program took over, would still be served (for a second).
void TestWayland::aCopyTakenOverIsNotWaitedFor() {
    QImage shown;
    QVERIFY(plotAndCopy(shown));
    QElapsedTimer sinceRead;
    sinceRead.start();
    QVERIFY2(!wl->run("wl-paste", {"-n", "-t", "text/plain"}).isEmpty(), "the copy read nothing");
    QVERIFY(!wl->run("wl-copy", {"-t", "taken/by-the-test", "taken"}).isNull());
    QVERIFY2(eventually([&] {
                 return wl->run("wl-paste", {"--list-types"}).contains("taken/by-the-test");
             }),
             "wl-copy did not take the clipboard");
    QVERIFY(wl->key(QStringLiteral("alt+e")));
    QVERIFY2(wlApp->waitForExit(5000), "Alt+E did not end the program");
    const qint64 ended = sinceRead.elapsed();
    QVERIFY2(ended < 1000, qPrintable(QString("the program ended %1 ms after the last read of "
                                              "its copy, which another program had taken over")
                                          .arg(ended)));
    QCOMPARE(wlApp->process().exitCode(), 0);
    // What the other program copied is still there.
    QCOMPARE(wl->run("wl-paste", {"-n", "-t", "taken/by-the-test"}), QByteArray("taken"));
}

// A reader that takes a form of the copy larger than pipes hold (the BMP, over half a
// megabyte) and never reads its pipe holds the program's write for good; the end still
// comes, five seconds after the window has gone, with the status of the exit. The reads on
// and on before it keep the copy fresh until it comes, and end with the program.
void TestWayland::aReaderThatNeverFinishesEndsWithinFiveSeconds() {
    QImage shown;
    QVERIFY(plotAndCopy(shown));
    const QList<QByteArray> types = wl->run("wl-paste", {"--list-types"}).split('\n');
    QVERIFY2(types.contains("image/bmp"), "the copy offers no image/bmp");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess reader, stuck;
    Ending endReader{reader}, endStuck{stuck};
    startReadingOnAndOn(reader, dir.filePath("stop"));
    QVERIFY(reader.waitForStarted(5000));
    // The stuck reader writes into a pipe whose reading end the test holds and never reads.
    const QByteArray fifo = QFile::encodeName(dir.filePath("never-read"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int held =
        ::open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC); // the reader's alone
    QVERIFY(held >= 0);
    struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{held};
    stuck.setProcessEnvironment(wl->environment());
    stuck.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    stuck.setStandardOutputFile(QFile::decodeName(fifo));
    QVERIFY(wl->key(QStringLiteral("alt+e")));
    QVERIFY2(eventually([&] { return !wlApp->hasWindow(); }), "Alt+E did not close the window");
    QElapsedTimer sinceClose;
    sinceClose.start();
    wl->start(stuck, "wl-paste", {"-t", "image/bmp"});
    // The pipe is full: the reader holds what it got and the program is held writing the rest.
    int pending = 0;
    QVERIFY2(eventually([&] { return ::ioctl(held, FIONREAD, &pending) == 0 && pending >= 65536; }),
             qPrintable(QString("the stuck reader got %1 bytes, not a full pipe").arg(pending)));
    QVERIFY2(wlApp->waitForExit(15000),
             qPrintable(QString("the program is still there %1 ms after its window went")
                            .arg(sinceClose.elapsed())));
    QCOMPARE(wlApp->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(wlApp->process().exitCode(), 0);
    QVERIFY2(reader.waitForFinished(5000), "the reads did not end with the program");
}

void TestWayland::exitByAltE() {
    QVERIFY(keys(QStringLiteral("alt+e")));
    QVERIFY2(wlApp->waitForExit(5000), "Alt+E did not end the program on Wayland");
    QVERIFY2(xApp->waitForExit(5000), "Alt+E did not end the program on X11");
    QCOMPARE(wlApp->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(wlApp->process().exitCode(), 0);
    QCOMPARE(xApp->process().exitCode(), 0);
    QVERIFY(!wlApp->hasWindow());
}

void TestWayland::exitByTheCompositorsClose() {
    QVERIFY2(wlApp->closeByCompositor(), "sway did not take the kill command");
    QVERIFY2(wlApp->waitForExit(5000), "the compositor's close did not end the program");
    QCOMPARE(wlApp->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(wlApp->process().exitCode(), 0);
    QVERIFY(!wlApp->hasWindow());
}

// Whether a program whose window was closed (the close'th, by Alt+E or by sway's kill)
// ends, and ends well; what went wrong, or an empty string.
QString TestWayland::endedWell(WaylandApp& a, int close, bool byKey) {
    const QString which =
        QStringLiteral("close %1 (%2)").arg(close).arg(byKey ? "Alt+E" : "sway's kill");
    if (!a.waitForExit(5000)) {
        return which + QStringLiteral(": the process did not end within 5 s; its window is ") +
               (a.hasWindow() ? "still there" : "gone");
    }
    if (a.process().exitStatus() != QProcess::NormalExit || a.process().exitCode() != 0) {
        return which +
               QStringLiteral(": the process ended with status %1").arg(a.process().exitCode());
    }
    return {};
}

// The program ends each time its window closes, by Alt+E and by the compositor's close in
// turn, under each name of Qt's Wayland platform. Qt's Wayland teardown at exit hung once in about
// 330 closes (the main thread waiting for Qt's Wayland event thread, which sat reading the
// display): 300 closes catch a fault of that rate with odds of 1 - (329/330)^300, 60 %. Each
// program starts while the last one ends, as when a user starts it again at once, which halves the
// time.
void TestWayland::manyClosesAllEnd() {
    constexpr int Closes = 300;
    const QRect field0 = onScreen(QRect(QPoint(0, 0), Layout), "txtPar(0)");
    // Qt's Wayland platform by each of its names, each closed both ways.
    const QString platforms[] = {QStringLiteral("wayland"), QStringLiteral("wayland-egl")};
    std::unique_ptr<WaylandApp> closing;
    for (int i = 0; i < Closes; ++i) {
        QProcessEnvironment env = programEnvironment(wl->environment());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platforms[i / 2 % 2]);
        auto a = std::make_unique<WaylandApp>(*wl, QStringLiteral(TELVARO_BINARY), env);
        if (closing) {
            const QString error = endedWell(*closing, i, i % 2 == 1);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        QVERIFY2(a->waitForWindow(), qPrintable(QString("start %1: no window").arg(i + 1)));
        // Shown, with the keyboard focus in the first field: a key now goes to it.
        const QPoint probe =
            a->clientRect().topLeft() + field0.topLeft() + QPoint(5, field0.height() / 2);
        QVERIFY2(eventually(
                     [&] {
                         const QImage s = wl->screenshot();
                         return !s.isNull() && (s.pixel(probe) & 0xffffffu) == Tint;
                     },
                     8000, 10),
                 qPrintable(QString("start %1: the first field is not tinted").arg(i + 1)));
        QVERIFY(i % 2 == 0 ? wl->key(QStringLiteral("alt+e")) : a->closeByCompositor());
        closing = std::move(a);
    }
    const QString error = endedWell(*closing, Closes, Closes % 2 == 1);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// The program ends under each name of Qt's Wayland platform without running Qt's
// teardown, the path that can hang (above). That path lets go of the shell, which the
// program's own end never does: libwayland's log of the requests (WAYLAND_DEBUG) shows it.
void TestWayland::endsWithoutQtsTeardown_data() {
    QTest::addColumn<QString>("platform");
    QTest::newRow("wayland") << "wayland";
    QTest::newRow("wayland-egl") << "wayland-egl";
}

void TestWayland::endsWithoutQtsTeardown() {
    QFETCH(QString, platform);
    QProcessEnvironment env = programEnvironment(wl->environment());
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("WAYLAND_DEBUG", "client");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    WaylandApp a(*wl, QStringLiteral(TELVARO_BINARY), env, log);
    QVERIFY2(a.waitForWindow(), "sway shows no focused window Telvaro");
    QVERIFY(wl->key(QStringLiteral("alt+e")));
    QVERIFY2(a.waitForExit(5000), "Alt+E did not end the program");
    QCOMPARE(a.process().exitCode(), 0);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray requests = file.readAll();
    QVERIFY2(requests.contains("-> wl_surface@"), "libwayland logged no requests");
    static const QRegularExpression letGo(QStringLiteral(R"(-> xdg_wm_base@\d+\.destroy\(\))"));
    QVERIFY2(!letGo.match(QString::fromLatin1(requests)).hasMatch(),
             qPrintable("the program ran Qt's teardown under " + platform));
}

QTEST_GUILESS_MAIN(TestWayland)
#include "tst_wayland.moc"
