// The real telvaro binary under Xvfb, driven by xdotool and checked on screenshots.
#include "layout_figures.h"
#include "x_session.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace telvaro;
using namespace telvaro::e2e;

namespace {

constexpr QRgb Grid = 0x505050, Red = 0xff0000, Blue = 0x0000ff, Teal = 0x00c0c0;
constexpr QRgb Navy = 0x000080, XorOverBackground = 0x1010de;
constexpr QRgb Tint = 0xd3f0fe, Resting = 0xefefde;

int count(const QImage& shot, const QRect& area, QRgb colour) {
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += (shot.pixel(x, y) & 0xffffffu) == colour;
        }
    }
    return n;
}

// Where a control stands on the screen by the layout's figures, adding up its containers.
QRect onScreen(const QRect& client, const QString& name) {
    using test::TwipsPerPixel;
    const test::Figures* f = test::figuresOf(name.toStdString());
    if (!f) {
        return {};
    }
    QRect r(0, 0, f->width / TwipsPerPixel, f->height / TwipsPerPixel);
    QPoint offset = client.topLeft();
    for (; f; f = test::figuresOf(f->container)) {
        offset += QPoint(f->left / TwipsPerPixel, f->top / TwipsPerPixel);
        if (f->container == "picDiagram") {
            offset += QPoint(test::PlotBorderPx, test::PlotBorderPx);
        }
    }
    return r.translated(offset);
}

QRect plotInner(const QRect& client) {
    const int b = test::PlotBorderPx;
    return onScreen(client, "picDiagram").adjusted(b, b, -b, -b);
}

// The strip of the window left of the plot area, where the y labels and the title stand.
QRect leftMargin(const QRect& client) {
    const QRect plot = onScreen(client, "picDiagram");
    return QRect(client.left(), plot.top() - 10, plot.left() - client.left() - 1,
                 plot.height() + 20);
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void plotClearAndExit();
    void crosshairRestoresThePictureAndEnterMovesTheTint();
    void nothingIsWritten();
    void twiceTheScaleKeepsTheLayoutAndRendersSharpText();

private:
    void dragAndCheckRestored(App& a, const QRect& plot, int scale);
    bool shotWhere(const std::function<bool(const QImage&)>& test, int timeoutMs = 8000);

    std::unique_ptr<XSession> x;
    std::unique_ptr<App> app;
    QImage last;
};

void TestEndToEnd::initTestCase() {
    x = std::make_unique<XSession>();
    QVERIFY2(x->ok(), "Xvfb did not start");
}

void TestEndToEnd::init() {
    const QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (test == "nothingIsWritten" || test.startsWith("twiceTheScale")) {
        return; // these start the program their own way
    }
    app = std::make_unique<App>(*x, QStringLiteral(TELVARO_BINARY), x->environment());
    QVERIFY2(app->waitForWindow(), "the window Telvaro did not appear");
    QCOMPARE(app->clientRect().size(), QSize(800, 568));
}

void TestEndToEnd::cleanup() {
    app.reset();
}

bool TestEndToEnd::shotWhere(const std::function<bool(const QImage&)>& test, int timeoutMs) {
    return eventually(
        [&] {
            last = x->screenshot();
            return !last.isNull() && test(last);
        },
        timeoutMs);
}

void TestEndToEnd::plotClearAndExit() {
    const QRect client = app->clientRect();
    const QRect plot = plotInner(client);
    QVERIFY2(shotWhere([&](const QImage& s) { return count(s, plot, Grid) > 300; }),
             "no grid in the plot area at start-up");
    // The keyboard focus starts in the first field, tinted, with no window manager to give
    // the window the focus.
    const QRect field0 = onScreen(client, "txtPar(0)");
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return (s.pixel(field0.topLeft() + QPoint(5, field0.height() / 2)) & 0xffffffu) ==
                        Tint;
             }),
             "the first field is not tinted at start-up");
    app->type(QStringLiteral("7,5"));
    // Text is antialiased: count the dark pixels inside the field's frame.
    auto dark = [](const QImage& s, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                n += qGray(s.pixel(x, y)) < 110;
            }
        }
        return n;
    };
    // Enter takes the caret away to the next field, so what stays is the typed text.
    const QRect inside = field0.adjusted(3, 3, -3, -3);
    app->type(QStringLiteral("7,5"));
    app->key(QStringLiteral("Return"));
    QVERIFY2(shotWhere([&](const QImage& s) { return dark(s, inside) > 15; }),
             "typing at start-up did not reach the first field");

    app->key(QStringLiteral("alt+o"));
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return count(s, plot, Red) > 100 && count(s, plot, Blue) > 100 &&
                        count(s, plot, Teal) > 100 && count(s, leftMargin(client), Navy) > 20;
             }),
             "Alt+O did not draw the curves and the labels");
    // The picture of the README: set TELVARO_SCREENSHOT to a path to write it there.
    if (const QString out = qEnvironmentVariable("TELVARO_SCREENSHOT"); !out.isEmpty()) {
        QVERIFY(last.copy(client).save(out));
    }

    app->key(QStringLiteral("alt+c"));
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return count(s, plot, Red) == 0 && count(s, plot, Blue) == 0 &&
                        count(s, plot, Teal) == 0 && count(s, plot, Grid) > 300 &&
                        count(s, leftMargin(client), Navy) == 0;
             }),
             "Alt+C did not clear the plot back to the grid");

    app->key(QStringLiteral("alt+e"));
    QVERIFY2(app->waitForExit(5000), "Alt+E did not end the program");
    QCOMPARE(app->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->process().exitCode(), 0);
}

void TestEndToEnd::crosshairRestoresThePictureAndEnterMovesTheTint() {
    const QRect client = app->clientRect();
    const QRect plot = plotInner(client);
    app->key(QStringLiteral("alt+o"));
    QVERIFY(shotWhere(
        [&](const QImage& s) { return count(s, plot, Red) > 100 && count(s, plot, Grid) > 300; }));
    dragAndCheckRestored(*app, plot, 1);
    QVERIFY(!QTest::currentTestFailed());

    const QRect field0 = onScreen(client, "txtPar(0)");
    const QRect field1 = onScreen(client, "txtPar(1)");
    app->mouse({"mousemove", QString::number(field0.center().x()),
                QString::number(field0.center().y()), "click", "1"});
    const QPoint probe(5, field0.height() / 2); // inside the frame, left of centred text
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return (s.pixel(field0.topLeft() + probe) & 0xffffffu) == Tint;
             }),
             "a click into the first field did not tint it");
    app->type(QStringLiteral("12"));
    app->key(QStringLiteral("Return"));
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return (s.pixel(field1.topLeft() + probe) & 0xffffffu) == Tint &&
                        (s.pixel(field0.topLeft() + probe) & 0xffffffu) == Resting;
             }),
             "Enter did not move the tint on to the second field");
}

void TestEndToEnd::dragAndCheckRestored(App& a, const QRect& plot, int scale) {
    QVERIFY(shotWhere([&](const QImage&) { return true; }));
    const QImage before = last.copy(plot);
    const QPoint from = plot.topLeft() + QPoint(150, 120) * scale;
    const QPoint to = plot.topLeft() + QPoint(400, 60) * scale;
    a.mouse({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
             "mousemove", QString::number(from.x() + 5), QString::number(from.y() + 5), "mousemove",
             QString::number(to.x()), QString::number(to.y())});
    QVERIFY2(shotWhere([&](const QImage& s) { return count(s, plot, XorOverBackground) > 50; }),
             "no XOR crosshair while the left button is held");
    a.mouse({"mouseup", "1"});
    QVERIFY2(shotWhere([&](const QImage& s) { return s.copy(plot) == before; }),
             "the plot area differs from before the press after the release");
}

void TestEndToEnd::nothingIsWritten() {
    QTemporaryDir home, config, cache, data, work;
    QProcessEnvironment env = x->environment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("XDG_CACHE_HOME", cache.path());
    env.insert("XDG_DATA_HOME", data.path());
    App a(*x, QStringLiteral(TELVARO_BINARY), env, work.path());
    QVERIFY(a.waitForWindow());
    const QRect plot = plotInner(a.clientRect());
    a.key(QStringLiteral("alt+o"));
    QVERIFY(shotWhere([&](const QImage& s) { return count(s, plot, Red) > 100; }));
    dragAndCheckRestored(a, plot, 1);
    a.key(QStringLiteral("alt+c"));
    QVERIFY(shotWhere([&](const QImage& s) { return count(s, plot, Red) == 0; }));
    a.key(QStringLiteral("alt+e"));
    QVERIFY(a.waitForExit(5000));
    QCOMPARE(a.process().exitCode(), 0);
    for (const QTemporaryDir* dir : {&home, &config, &cache, &data, &work}) {
        QDirIterator it(dir->path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QVERIFY2(!it.hasNext(), qPrintable("written: " + (it.hasNext() ? it.next() : QString())));
    }
}

void TestEndToEnd::twiceTheScaleKeepsTheLayoutAndRendersSharpText() {
    XSession big({"-screen", "0", "2560x2048x24"});
    QVERIFY(big.ok());
    QProcessEnvironment env = big.environment();
    env.insert("QT_SCALE_FACTOR", "2");
    App a(big, QStringLiteral(TELVARO_BINARY), env);
    QVERIFY(a.waitForWindow());
    const QRect client = a.clientRect();
    QCOMPARE(client.size(), QSize(1600, 1136));
    auto scaled = [&](const QRect& logical) {
        return QRect(client.topLeft() + (logical.topLeft() - client.topLeft()) * 2,
                     logical.size() * 2);
    };
    // Logical places are computed on a 1x client at the same origin, then doubled.
    const QRect logicalClient(client.topLeft(), QSize(800, 568));
    const QRect plot = scaled(plotInner(logicalClient));
    auto shot = [&](const std::function<bool(const QImage&)>& test) {
        return eventually(
            [&] {
                last = big.screenshot();
                return !last.isNull() && test(last);
            },
            8000);
    };
    QVERIFY2(shot([&](const QImage& s) { return count(s, plot, Grid) > 600; }),
             "no grid in the doubled plot area");
    a.key(QStringLiteral("alt+o"));
    const QRect margin = scaled(leftMargin(logicalClient));
    QVERIFY2(shot([&](const QImage& s) {
                 return count(s, plot, Red) > 200 && count(s, margin, Navy) > 40;
             }),
             "Alt+O did not plot at twice the scale");
    // Pixel-doubled text would be made of uniform 2 x 2 blocks; text rendered at device
    // resolution is not.
    int mixedBlocks = 0;
    for (int y = margin.top() & ~1; y < margin.bottom(); y += 2) {
        for (int x0 = margin.left() & ~1; x0 < margin.right(); x0 += 2) {
            const QRgb p = last.pixel(x0, y);
            mixedBlocks += last.pixel(x0 + 1, y) != p || last.pixel(x0, y + 1) != p ||
                           last.pixel(x0 + 1, y + 1) != p;
        }
    }
    QVERIFY2(mixedBlocks > 20, qPrintable(QString::number(mixedBlocks)));
    // The crosshair restores every device pixel on release.
    const QImage before = last.copy(plot);
    const QPoint from = plot.topLeft() + QPoint(300, 240), to = plot.topLeft() + QPoint(800, 120);
    a.mouse({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
             "mousemove", QString::number(to.x()), QString::number(to.y())});
    QVERIFY(shot([&](const QImage& s) { return count(s, plot, XorOverBackground) > 100; }));
    a.mouse({"mouseup", "1"});
    QVERIFY2(shot([&](const QImage& s) { return s.copy(plot) == before; }),
             "the doubled plot area differs after the release");
    a.key(QStringLiteral("alt+e"));
    QVERIFY(a.waitForExit(5000));
    QCOMPARE(a.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
