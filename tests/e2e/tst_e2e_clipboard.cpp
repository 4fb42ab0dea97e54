// Copying out of the plot area of the real telvaro binary under Xvfb and a window manager,
// at the scale factor TELVARO_E2E_SCALE names (1 when unset): Ctrl+C and the context menu,
// from the mouse and from the keys, read back with xclip as any other program reads the
// clipboard, the picture against the screen and the values against the curves' formulas.
#include "curve_figures.h"
#include "e2e/on_screen.h"
#include "layout_figures.h"
#include "x_session.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <memory>
#include <tuple>

using namespace telvaro;
using namespace telvaro::e2e;

namespace {

constexpr QRgb Red = 0xff0000, Blue = 0x0000ff, Teal = 0x00c0c0;
constexpr QRgb XorOverBackground = 0x1010de; // the yellow crosshair over the background
constexpr QRgb Tint = 0xd3f0fe;

double scaleFactor() {
    const QByteArray s = qgetenv("TELVARO_E2E_SCALE");
    return s.isEmpty() ? 1.0 : s.toDouble();
}

// Logical pixel k of a raster starts at device pixel round(k x factor).
int deviceAt(int k, double factor) {
    return int(std::floor(k * factor + 0.5));
}

} // namespace

class TestClipboardEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ctrlCWhileTheButtonIsHeld();
    void noValuesBeforeAPlotNorAfterAClear();
    void theMenuFromTheMouse();
    void theMenuFromTheKeys();
    void theMenuFromTheKeysAtTheKeyboardCrosshair();
    void neitherACopyNorAMenu_data();
    void neitherACopyNorAMenu();
    void valuesInTheUsersDecimalSeparator();
    void aClipboardManagerKeepsTheCopyAtExit();

private:
    void start(const QString& locale);
    QRect device(const QRect& logical) const;
    QRect inner() const;
    // What the clipboard gives for that target, read with xclip while the program owns it;
    // null when xclip gets nothing.
    QByteArray clipboard(const QString& target) const;
    QStringList targets() const { return QString::fromLatin1(clipboard("TARGETS")).split('\n'); }
    // Waits until the clipboard offers the picture or not, and text or not.
    bool offers(bool picture, bool text) const;
    // Makes xclip the clipboard's owner, with a text of its own, so the next copy shows.
    void clearClipboard() const;
    bool plot();
    // The left button held in the plot area at a logical pixel of the drawing area, once
    // the crosshair shows.
    bool holdCrosshairAt(QPoint logical);
    void checkValues(const QString& text, const QString& separator);
    bool menuShownAt(QPoint device);
    // The plot area's device pixel at a logical pixel of its drawing area (outside it too).
    QPoint inPlot(QPoint logical) const;
    // Tab into the plot area from the last field, given the focus by a click.
    bool focusPlotByTab();

    double factor = 1;
    std::unique_ptr<XSession> x;
    std::unique_ptr<App> app;
    QRect client;
    QImage plotted; // the screen after the plot, no crosshair, focus elsewhere
    QImage last;
};

void TestClipboardEndToEnd::initTestCase() {
    factor = scaleFactor();
    x = std::make_unique<XSession>(factor == 1 ? QSize(1024, 768) : QSize(2560, 2048));
    QVERIFY2(x->ok(), "Xvfb or the window manager did not start");
    QVERIFY(!QStandardPaths::findExecutable("xclip").isEmpty());
}

void TestClipboardEndToEnd::init() {
    start(QStringLiteral("C.UTF-8"));
}

void TestClipboardEndToEnd::start(const QString& locale) {
    app.reset();
    QProcessEnvironment env = x->environment();
    env.insert("QT_SCALE_FACTOR", QString::number(factor));
    env.insert("LC_ALL", locale);
    app = std::make_unique<App>(*x, QStringLiteral(TELVARO_BINARY), env);
    QVERIFY2(app->waitForWindow(), "the window Telvaro did not appear");
    // Placed, framed where a window manager frames it, and shown with the focus tint.
    const QRect field0 = onScreen(QRect(0, 0, 792, 541), "txtPar(0)");
    QVERIFY2(eventually([&] {
                 client = app->clientRect();
                 last = x->screenshot();
                 const QRect f = device(field0);
                 return (!x->hasWindowManager() || !app->frameExtents().isNull()) &&
                        !last.isNull() &&
                        (last.pixel(f.left() + int(5 * factor), f.center().y()) & 0xffffffu) ==
                            Tint;
             }),
             "the window was not placed and shown with the first field tinted");
}

void TestClipboardEndToEnd::cleanup() {
    app.reset();
}

QRect TestClipboardEndToEnd::device(const QRect& logical) const {
    return QRect(client.topLeft() +
                     QPoint(deviceAt(logical.left(), factor), deviceAt(logical.top(), factor)),
                 client.topLeft() + QPoint(deviceAt(logical.right() + 1, factor) - 1,
                                           deviceAt(logical.bottom() + 1, factor) - 1));
}

QRect TestClipboardEndToEnd::inner() const {
    const int b = test::PlotBorderPx;
    return device(onScreen(QRect(0, 0, 792, 541), "picDiagram").adjusted(b, b, -b, -b));
}

QByteArray TestClipboardEndToEnd::clipboard(const QString& target) const {
    QProcess xclip;
    xclip.setProcessEnvironment(x->environment());
    xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    if (!xclip.waitForFinished(10000) || xclip.exitStatus() != QProcess::NormalExit ||
        xclip.exitCode() != 0) {
        xclip.kill();
        xclip.waitForFinished(1000);
        return {};
    }
    return xclip.readAllStandardOutput();
}

bool TestClipboardEndToEnd::offers(bool picture, bool text) const {
    return eventually([&] {
        const QStringList t = targets();
        return t.contains("image/png") == picture && t.contains("text/plain") == text &&
               t.contains("SAVE_TARGETS"); // Qt's, not xclip's
    });
}

void TestClipboardEndToEnd::clearClipboard() const {
    // xclip stays in the background as the owner until another program takes it.
    QProcess::startDetached("sh", {"-c", "printf cleared | DISPLAY=" + x->display() +
                                             " xclip -selection clipboard -i"});
    QVERIFY2(eventually([&] { return clipboard("UTF8_STRING") == "cleared"; }),
             "xclip did not take the clipboard");
}

bool TestClipboardEndToEnd::plot() {
    app->key(QStringLiteral("alt+o"));
    const QRect in = inner();
    plotted = x->stillScreenshot([&](const QImage& s) {
        return count(s, in, Red) > 100 && count(s, in, Blue) > 100 && count(s, in, Teal) > 100;
    });
    return !plotted.isNull();
}

bool TestClipboardEndToEnd::holdCrosshairAt(QPoint logical) {
    const QRect in = inner();
    const QPoint at =
        in.topLeft() + QPoint(deviceAt(logical.x(), factor), deviceAt(logical.y(), factor));
    app->mouse({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    app->mouse({"mousedown", "1"});
    // The crosshair follows the pointer: it shows with the first move while the button is held.
    const QPoint on = at + QPoint(deviceAt(2, factor), deviceAt(1, factor));
    app->mouse({"mousemove", "--sync", QString::number(on.x()), QString::number(on.y())});
    return eventually([&] {
        last = x->screenshot();
        return !last.isNull() && count(last, in, XorOverBackground) > 50;
    });
}

bool TestClipboardEndToEnd::menuShownAt(QPoint at) {
    // A menu opens with its corner at the point: the pixels beside it change from the plot.
    const QRect beside(at + QPoint(int(8 * factor), int(8 * factor)), QSize(40, 10) * factor);
    return !x->stillScreenshot([&](const QImage& s) {
                 return s.copy(beside) != plotted.copy(beside);
             }).isNull();
}

QPoint TestClipboardEndToEnd::inPlot(QPoint logical) const {
    return inner().topLeft() + QPoint(deviceAt(logical.x(), factor), deviceAt(logical.y(), factor));
}

bool TestClipboardEndToEnd::focusPlotByTab() {
    const QRect field4 = device(onScreen(QRect(0, 0, 792, 541), "txtPar(4)"));
    // xdotool's --sync waits for a move: the pointer may already rest on the field's middle.
    const QPoint first = field4.topLeft() + QPoint(3, 3);
    app->mouse({"mousemove", "--sync", QString::number(first.x()), QString::number(first.y())});
    app->mouse({"mousemove", "--sync", QString::number(field4.center().x()),
                QString::number(field4.center().y()), "click", "1"});
    if (!eventually([&] {
            const QImage s = x->screenshot();
            return (s.pixel(field4.left() + int(5 * factor), field4.center().y()) & 0xffffffu) ==
                   Tint;
        })) {
        qWarning("a click into the last field did not give it the focus");
        return false;
    }
    app->key(QStringLiteral("Tab"));
    return true;
}

void TestClipboardEndToEnd::checkValues(const QString& text, const QString& separator) {
    const QString problem = test::valuesProblem(text, separator);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestClipboardEndToEnd::ctrlCWhileTheButtonIsHeld() {
    QVERIFY2(plot(), "Alt+O did not draw the curves");
    const QRect in = inner();
    QVERIFY2(holdCrosshairAt(QPoint(400, 90)), "a press in the plot area showed no crosshair");
    const QImage held = last;
    x->run("xdotool", {"key", "ctrl+c"}); // the button stays down
    QVERIFY2(offers(true, true), qPrintable("Ctrl+C put no picture and values on the clipboard: " +
                                            targets().join(' ')));
    const QImage picture = QImage::fromData(clipboard("image/png"), "PNG");
    QVERIFY2(!picture.isNull(), "the clipboard's image/png is no PNG");
    QCOMPARE(picture.size(), in.size()); // 677 x 261 at 1, 1354 x 522 at 2
    QCOMPARE(picture.dotsPerMeterX(), int(std::lround(3780 * factor)));
    // The picture is the diagram as the screen showed it before the press; the screen still
    // shows the crosshair.
    QVERIFY2(picture.convertToFormat(QImage::Format_RGB32) ==
                 plotted.copy(in).convertToFormat(QImage::Format_RGB32),
             "the picture is not the plot area as the screen shows it without the crosshair");
    QVERIFY(x->screenshot().copy(in) == held.copy(in));
    checkValues(QString::fromUtf8(clipboard("text/plain")), ".");
    QCOMPARE(clipboard("UTF8_STRING"), clipboard("text/plain"));
    app->mouse({"mouseup", "1"});
    QVERIFY2(eventually([&] { return x->screenshot().copy(in) == plotted.copy(in); }),
             "the release did not restore the diagram");
}

void TestClipboardEndToEnd::noValuesBeforeAPlotNorAfterAClear() {
    const QRect in = inner();
    const QImage empty = x->stillScreenshot({}, 5000, in);
    QVERIFY2(holdCrosshairAt(QPoint(100, 100)), "a press in the plot area showed no crosshair");
    x->run("xdotool", {"key", "ctrl+c"});
    QVERIFY2(offers(true, false), qPrintable("before a plot: " + targets().join(' ')));
    QVERIFY(QImage::fromData(clipboard("image/png"), "PNG").convertToFormat(QImage::Format_RGB32) ==
            empty.convertToFormat(QImage::Format_RGB32));
    app->mouse({"mouseup", "1"});
    QVERIFY(eventually([&] { return x->screenshot().copy(in) == empty; }));
    QVERIFY2(plot(), "Alt+O did not draw the curves");
    app->key(QStringLiteral("alt+c"));
    const QImage cleared = x->stillScreenshot(
        [&](const QImage& s) { return count(s, in, Red) == 0 && count(s, in, Blue) == 0; });
    QVERIFY2(!cleared.isNull(), "Alt+C did not clear the plot");
    clearClipboard();
    QVERIFY2(holdCrosshairAt(QPoint(100, 100)), "a press in the plot area showed no crosshair");
    x->run("xdotool", {"key", "ctrl+c"});
    QVERIFY2(offers(true, false), qPrintable("after a clear: " + targets().join(' ')));
    QVERIFY(QImage::fromData(clipboard("image/png"), "PNG").convertToFormat(QImage::Format_RGB32) ==
            cleared.copy(in).convertToFormat(QImage::Format_RGB32));
    app->mouse({"mouseup", "1"});
}

void TestClipboardEndToEnd::theMenuFromTheMouse() {
    QVERIFY2(plot(), "Alt+O did not draw the curves");
    const QRect in = inner();
    const QPoint at = in.topLeft() + QPoint(deviceAt(120, factor), deviceAt(60, factor));
    // Each item by its access key, once the menu a right click opens shows.
    for (const auto& [key, picture, text] :
         {std::tuple{"v", false, true}, std::tuple{"p", true, false},
          std::tuple{"b", true, true}}) {
        clearClipboard();
        app->mouse({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        app->mouse({"click", "3"});
        QVERIFY2(menuShownAt(at), "a right click in the plot area opened no menu");
        // The right button drew no crosshair and showed no readout.
        const QImage open = x->screenshot();
        QCOMPARE(count(open, in, XorOverBackground), 0);
        app->key(QString::fromLatin1(key));
        QVERIFY2(offers(picture, text),
                 qPrintable(QString("the menu's %1: %2").arg(key, targets().join(' '))));
        QVERIFY2(eventually([&] { return x->screenshot().copy(in) == plotted.copy(in); }),
                 "the menu did not go, or left something in the plot area");
        if (text) {
            checkValues(QString::fromUtf8(clipboard("text/plain")), ".");
        }
        if (picture) {
            QVERIFY(QImage::fromData(clipboard("image/png"), "PNG")
                        .convertToFormat(QImage::Format_RGB32) ==
                    plotted.copy(in).convertToFormat(QImage::Format_RGB32));
        }
    }
}

void TestClipboardEndToEnd::theMenuFromTheKeys() {
    QVERIFY2(plot(), "Alt+O did not draw the curves");
    const QRect in = inner();
    // Into the last field with a click, and once it has the focus, Tab to the plot area.
    const QRect field4 = device(onScreen(QRect(0, 0, 792, 541), "txtPar(4)"));
    app->mouse({"mousemove", "--sync", QString::number(field4.center().x()),
                QString::number(field4.center().y()), "click", "1"});
    QVERIFY2(eventually([&] {
                 const QImage s = x->screenshot();
                 return (s.pixel(field4.left() + int(5 * factor), field4.center().y()) &
                         0xffffffu) == Tint;
             }),
             "a click into the last field did not give it the focus");
    // The menu opens in the middle of the plot area with its first item active: Return is
    // "Copy Picture"; Down goes on to "Copy Values", Down again to "Copy Both".
    const QPoint middle =
        in.topLeft() + QPoint(deviceAt(677 / 2, factor), deviceAt(261 / 2, factor));
    struct Way {
        const char* keys;
        bool picture, text;
    };
    bool first = true;
    for (const Way& way :
         {Way{"shift+F10", true, false}, Way{"Menu", false, true}, Way{"shift+F10", true, true}}) {
        clearClipboard();
        app->key(QString(first ? "Tab " : "") + way.keys);
        first = false;
        QVERIFY2(menuShownAt(middle), qPrintable(QString(way.keys) + " opened no menu"));
        app->key(way.picture && way.text ? "Down Down Return"
                 : way.text              ? "Down Return"
                                         : "Return");
        QVERIFY2(offers(way.picture, way.text),
                 qPrintable(QString(way.keys) + ": " + targets().join(' ')));
        QVERIFY(eventually([&] { return x->screenshot().copy(in) == plotted.copy(in); }));
    }
}

// With the keyboard crosshair shown, Shift+F10 opens the menu where it stands: Home and
// Page Up put it in the top-left corner of the drawing area.
void TestClipboardEndToEnd::theMenuFromTheKeysAtTheKeyboardCrosshair() {
    QVERIFY2(plot(), "Alt+O did not draw the curves");
    const QRect in = inner();
    QVERIFY(focusPlotByTab());
    app->key(QStringLiteral("Home Page_Up"));
    QVERIFY2(eventually([&] {
                 const QImage s = x->screenshot();
                 return count(s, in, XorOverBackground) > 50;
             }),
             "Home and Page Up showed no keyboard crosshair");
    clearClipboard();
    app->key(QStringLiteral("shift+F10"));
    QVERIFY2(menuShownAt(inPlot(QPoint(0, 0))),
             "Shift+F10 opened no menu at the keyboard crosshair in the top-left corner");
    app->key(QStringLiteral("Return"));
    QVERIFY2(offers(true, false), qPrintable("\"Copy Picture\": " + targets().join(' ')));
}

// What must neither copy nor open the menu, each sequence after a left click that gave the
// plot area the focus, with xclip holding the clipboard: Ctrl+C while a button has the
// focus (the copy belongs to the plot area alone), a right press while the left button
// holds the crosshair, F10 without Shift, and a right press in the plot area released
// outside it. Each step is "key KEYS", "down N at X,Y", "up N at X,Y", "move X,Y" (the
// drawing area's logical pixels, outside it too), or "crosshair" and "no crosshair", which
// wait until the screen shows it. Then Home: the keyboard crosshair must show (a menu would
// take the key), with no menu on the screen where one would open and xclip's text still on
// the clipboard.
void TestClipboardEndToEnd::neitherACopyNorAMenu_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QPoint>("menuAt"); // where a menu would open, in the drawing area
    QTest::newRow("Ctrl+C with the focus on the next control, a button")
        << QStringList{"key Tab ctrl+c shift+Tab"} << QPoint(338, 130);
    QTest::newRow("the left button down, the right down, the left up, the right up")
        << QStringList{"down 1 at 398,88", "move 400,90",    "crosshair",   "down 3 at 400,90",
                       "up 1 at 400,90",   "up 3 at 400,90", "no crosshair"}
        << QPoint(400, 90);
    QTest::newRow("F10 without Shift") << QStringList{"key F10"} << QPoint(338, 130);
    // The keyboard crosshair first, so that the press shows when it arrives: it takes it away.
    QTest::newRow("a right press in the plot area, released outside it")
        << QStringList{"key Home",     "crosshair",    "down 3 at 300,150",
                       "no crosshair", "move -60,150", "up 3 at -60,150"}
        << QPoint(-60, 150);
}

void TestClipboardEndToEnd::neitherACopyNorAMenu() {
    QFETCH(QStringList, steps);
    QFETCH(QPoint, menuAt);
    QVERIFY2(plot(), "Alt+O did not draw the curves");
    const QRect in = inner();
    auto crosshair = [&] {
        return eventually([&] { return count(x->screenshot(), in, XorOverBackground) > 50; });
    };
    auto noCrosshair = [&] {
        return eventually([&] { return x->screenshot().copy(in) == plotted.copy(in); });
    };
    auto pointer = [&](const QString& xy) {
        const QStringList p = xy.split(',');
        const QPoint at = inPlot(QPoint(p.value(0).toInt(), p.value(1).toInt()));
        app->mouse({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    };
    // The focus by a click, as a mouse user gives it; the crosshair shows while it is held.
    pointer(QStringLiteral("200,200"));
    app->mouse({"mousedown", "1"});
    pointer(QStringLiteral("202,201"));
    QVERIFY2(crosshair(), "a press in the plot area showed no crosshair");
    app->mouse({"mouseup", "1"});
    QVERIFY2(noCrosshair(), "the release left the crosshair");
    clearClipboard();
    for (const QString& step : steps) {
        const QStringList w = step.split(' ');
        if (w[0] == "key") {
            app->key(step.mid(4));
        } else if (w[0] == "down" || w[0] == "up") {
            pointer(w.value(3));
            app->mouse({w[0] == "down" ? "mousedown" : "mouseup", w.value(1)});
        } else if (w[0] == "move") {
            pointer(w.value(1));
        } else if (step == "crosshair") {
            QVERIFY2(crosshair(), qPrintable("no crosshair showed by the step before " + step));
        } else if (step == "no crosshair") {
            QVERIFY2(noCrosshair(), "the crosshair stayed");
        } else {
            QFAIL(qPrintable("no such step: " + step));
        }
    }
    app->key(QStringLiteral("Home"));
    const bool keysWork = crosshair();
    const QImage now = x->stillScreenshot();
    QVERIFY(!now.isNull());
    const QPoint at = inPlot(menuAt);
    const QRect beside(at + QPoint(int(8 * factor), int(8 * factor)), QSize(40, 10) * factor);
    QVERIFY2(now.copy(beside) == plotted.copy(beside), "a menu opened");
    QVERIFY2(keysWork, "Home after the sequence showed no keyboard crosshair");
    QCOMPARE(clipboard("UTF8_STRING"), QByteArray("cleared"));
    QVERIFY2(!targets().contains("SAVE_TARGETS"), "the program took the clipboard");
}

void TestClipboardEndToEnd::valuesInTheUsersDecimalSeparator() {
    start(QStringLiteral("de_DE.UTF-8"));
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(plot(), "Alt+O did not draw the curves");
    QVERIFY2(holdCrosshairAt(QPoint(300, 200)), "a press in the plot area showed no crosshair");
    x->run("xdotool", {"key", "ctrl+c"});
    QVERIFY2(offers(true, true), qPrintable(targets().join(' ')));
    const QString text = QString::fromUtf8(clipboard("text/plain"));
    QVERIFY2(text.split('\n').value(2).startsWith("0,005908419"), qPrintable(text.left(80)));
    checkValues(text, ",");
    app->mouse({"mouseup", "1"});
}

void TestClipboardEndToEnd::aClipboardManagerKeepsTheCopyAtExit() {
    QProcess manager;
    manager.setProcessEnvironment(x->environment());
    manager.start(QStringLiteral(TELVARO_FAKE_CLIPBOARD_MANAGER), {});
    QVERIFY2(manager.waitForReadyRead(5000) && manager.readLine() == "ready\n",
             "the clipboard manager did not start");
    QVERIFY2(plot(), "Alt+O did not draw the curves");
    const QRect in = inner();
    QVERIFY2(holdCrosshairAt(QPoint(200, 150)), "a press in the plot area showed no crosshair");
    x->run("xdotool", {"key", "ctrl+c"});
    QVERIFY2(offers(true, true), qPrintable(targets().join(' ')));
    app->mouse({"mouseup", "1"});
    QVERIFY(eventually([&] { return x->screenshot().copy(in) == plotted.copy(in); }));
    app->key(QStringLiteral("alt+e"));
    QVERIFY2(app->waitForExit(10000), "Alt+E did not end the program");
    QCOMPARE(app->process().exitCode(), 0);
    QVERIFY2(manager.canReadLine() || manager.waitForReadyRead(5000),
             "the program handed nothing to the clipboard manager");
    const QByteArray said = manager.readLine();
    QVERIFY2(said.startsWith("saved "), said.constData());
    // The program is gone; the clipboard manager serves the copy.
    const QStringList kept = targets();
    QVERIFY2(kept.contains("image/png") && kept.contains("text/plain"), qPrintable(kept.join(' ')));
    QVERIFY(QImage::fromData(clipboard("image/png"), "PNG").convertToFormat(QImage::Format_RGB32) ==
            plotted.copy(in).convertToFormat(QImage::Format_RGB32));
    checkValues(QString::fromUtf8(clipboard("text/plain")), ".");
    manager.kill();
    manager.waitForFinished(3000);
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the test decodes PNGs, it shows nothing
    QGuiApplication application(argc, argv);
    TestClipboardEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_clipboard.moc"
