// The keyboard crosshair of the real telvaro binary under Xvfb and a window manager, at the
// scale factor TELVARO_E2E_SCALE names (1 when unset): typed with xdotool, read back from
// screenshots. The readout labels are compared with their expected texts rendered here in
// the labels' font, over the same background.
#include "curve_figures.h"
#include "layout_figures.h"
#include "x_session.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QStaticText>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

using namespace telvaro;
using namespace telvaro::e2e;

namespace {

constexpr QRgb Red = 0xff0000, Blue = 0x0000ff, Teal = 0x00c0c0;
constexpr QRgb Tint = 0xd3f0fe;
constexpr int InnerW = 677, InnerH = 261; // the plot area's drawing area, logical pixels

double scaleFactor() {
    const QByteArray s = qgetenv("TELVARO_E2E_SCALE");
    return s.isEmpty() ? 1.0 : s.toDouble();
}

QRgb rgb(const QImage& s, int x, int y) {
    return s.pixel(x, y) & 0xffffffu;
}

// A control's rectangle in the window's logical pixels, from the layout's figures in
// twips, its containers added up; inside the plot area, places count from within its
// frame.
QRect logicalRect(const QString& name) {
    using test::TwipsPerPixel;
    const test::Figures* f = test::figuresOf(name.toStdString());
    if (!f) {
        return {};
    }
    QRect r(0, 0, f->width / TwipsPerPixel, f->height / TwipsPerPixel);
    QPoint offset;
    for (; f; f = test::figuresOf(f->container)) {
        offset += QPoint(f->left / TwipsPerPixel, f->top / TwipsPerPixel);
        if (f->container == "picDiagram") {
            offset += QPoint(test::PlotBorderPx, test::PlotBorderPx);
        }
    }
    return r.translated(offset);
}

// Logical pixel k of a raster starts at device pixel round(k x factor); a one-pixel line is
// round(factor) device pixels thick.
int deviceAt(int k, double factor) {
    return int(std::floor(k * factor + 0.5));
}

struct Screen {
    QRect client; // device pixels
    double factor;

    QRect device(const QRect& logical) const {
        return QRect(client.topLeft() +
                         QPoint(deviceAt(logical.left(), factor), deviceAt(logical.top(), factor)),
                     client.topLeft() + QPoint(deviceAt(logical.right() + 1, factor) - 1,
                                               deviceAt(logical.bottom() + 1, factor) - 1));
    }
    QRect plot() const { return device(logicalRect("picDiagram")); }
    QRect inner() const {
        const int b = test::PlotBorderPx;
        return device(logicalRect("picDiagram").adjusted(b, b, -b, -b));
    }
    // The strip a readout label's text takes: from its fixed left edge, 90 x 16 pixels.
    QRect labelStrip(const QString& name) const {
        return device(QRect(logicalRect(name).topLeft(), QSize(90, 16)));
    }
    // Device columns of the inner area's logical column k, and the thickness of a line.
    int column(int k) const { return inner().left() + deviceAt(k, factor); }
    int row(int k) const { return inner().top() + deviceAt(k, factor); }
    int pen() const { return std::max(1, int(std::lround(factor))); }
};

// The frame of the plot area: its outer rectangle without the drawing area.
QRegion frameOf(const Screen& s) {
    return QRegion(s.plot()).subtracted(s.inner());
}

std::map<QRgb, int> coloursIn(const QImage& shot, const QRegion& region) {
    std::map<QRgb, int> colours;
    for (const QRect& r : region) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                ++colours[rgb(shot, x, y)];
            }
        }
    }
    return colours;
}

bool sameIn(const QImage& a, const QImage& b, const QRegion& region) {
    for (const QRect& r : region) {
        if (a.copy(r) != b.copy(r)) {
            return false;
        }
    }
    return true;
}

// What a readout label shows for `text` over `background` (a screenshot with the labels
// empty): the text in the labels' font, "Sans Serif" 8.25 points bold (Liberation Sans,
// 11 pixels), in (0, 0, 192), from the label's top-left corner, painted through the same
// scale factor as the window.
QImage withLabelText(const QImage& background, const Screen& s, const QString& label,
                     const QString& text) {
    QImage client = background.copy(s.client).convertToFormat(QImage::Format_RGB32);
    client.setDevicePixelRatio(s.factor);
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(true);
    QStaticText layout(text);
    layout.setTextFormat(Qt::PlainText);
    layout.setPerformanceHint(QStaticText::AggressiveCaching);
    layout.prepare(QTransform(), font);
    {
        QPainter p(&client);
        p.translate(logicalRect(label).topLeft());
        p.setFont(font);
        p.setPen(QColor::fromRgb(test::ReadoutBlue));
        p.drawStaticText(QPointF(0, 0), layout);
    }
    client.setDevicePixelRatio(1);
    QImage out = background.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    p.drawImage(s.client.topLeft(), client);
    return out;
}

} // namespace

class TestKeyboardEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void walkAlongCurve2AndEscape();
    void accessKeyTakesTheCrosshairAwayFirst();
    void focusMarkFromTheKeyboardNotFromAClick();
    void jumpKeysAndTheValuesTable();

private:
    bool shotWhere(const std::function<bool(const QImage&)>& test, int timeoutMs = 8000);
    void plotAndFocusByKey(const QString& key);
    bool labelsShow(const QImage& shot, const QString& x, const QString& y) const;
    bool marked(const QImage& shot) const;
    // The device columns where the crosshair's vertical line stands on a shot.
    QList<int> verticalLine(const QImage& shot) const;
    bool valuesWindowShown() const;

    double factor = 1;
    std::unique_ptr<XSession> x;
    std::unique_ptr<App> app;
    Screen screen;
    QImage plotted; // the window after the plot, labels empty, focus elsewhere
    QImage last;
};

void TestKeyboardEndToEnd::initTestCase() {
    factor = scaleFactor();
    x = std::make_unique<XSession>(factor == 1     ? QSize(1024, 768)
                                   : factor <= 1.5 ? QSize(1600, 1200)
                                                   : QSize(2560, 2048));
    QVERIFY2(x->ok(), "Xvfb or the window manager did not start");
    qInfo("at a scale factor of %g, %s", factor,
          x->hasWindowManager() ? "under openbox" : "with no window manager");
}

void TestKeyboardEndToEnd::init() {
    QProcessEnvironment env = x->environment();
    env.insert("QT_SCALE_FACTOR", QString::number(factor));
    app = std::make_unique<App>(*x, QStringLiteral(TELVARO_BINARY), env);
    QVERIFY2(app->waitForWindow(), "the window Telvaro did not appear");
    QVERIFY2(eventually([&] { return sizedAsLoaded(*x, *app, factor); }),
             "the window did not get its size");
    screen = {app->clientRect(), factor};
}

void TestKeyboardEndToEnd::cleanup() {
    app.reset();
}

bool TestKeyboardEndToEnd::shotWhere(const std::function<bool(const QImage&)>& test,
                                     int timeoutMs) {
    return eventually(
        [&] {
            last = x->screenshot();
            return !last.isNull() && test(last);
        },
        timeoutMs);
}

bool TestKeyboardEndToEnd::labelsShow(const QImage& shot, const QString& xText,
                                      const QString& yText) const {
    const QImage expected =
        withLabelText(withLabelText(plotted, screen, "lblXcord", xText), screen, "lblYcord", yText);
    const QImage now = shot.convertToFormat(QImage::Format_RGB32);
    return sameIn(now, expected, QRegion(screen.labelStrip("lblXcord"))) &&
           sameIn(now, expected, QRegion(screen.labelStrip("lblYcord")));
}

// The focus mark: the whole frame in one colour that the frame without the focus does
// not have anywhere.
bool TestKeyboardEndToEnd::marked(const QImage& shot) const {
    const std::map<QRgb, int> now = coloursIn(shot, frameOf(screen));
    const std::map<QRgb, int> plain = coloursIn(plotted, frameOf(screen));
    return now.size() == 1 && !plain.contains(now.begin()->first);
}

// Plots with Alt+O, keeps that picture, then gives the plot area the focus as a keyboard
// user does: into the last field, and Tab or Enter.
void TestKeyboardEndToEnd::plotAndFocusByKey(const QString& key) {
    app->key(QStringLiteral("alt+o"));
    const QRect inner = screen.inner();
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return count(s, inner, Red) > 100 && count(s, inner, Blue) > 100 &&
                        count(s, inner, Teal) > 100;
             }),
             "Alt+O did not draw the curves");
    plotted = last.convertToFormat(QImage::Format_RGB32);
    const QRect field4 = screen.device(logicalRect("txtPar(4)"));
    app->mouse({"mousemove", QString::number(field4.center().x()),
                QString::number(field4.center().y()), "click", "1"});
    const QPoint probe = field4.topLeft() + QPoint(int(5 * factor), field4.height() / 2);
    QVERIFY2(shotWhere([&](const QImage& s) { return rgb(s, probe.x(), probe.y()) == Tint; }),
             "a click into the last field did not give it the focus");
    app->key(key);
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return marked(s) && s.copy(inner) == plotted.copy(inner);
             }),
             qPrintable(key + " into the plot area shows no focus mark, or changed the diagram"));
}

void TestKeyboardEndToEnd::walkAlongCurve2AndEscape() {
    plotAndFocusByKey(QStringLiteral("Tab"));
    QVERIFY(!QTest::currentTestFailed());
    // Shown in the middle (338, 130), one row down and one column right, onto curve 2 at
    // column 339, then five columns left along it: sample 334 of curve 2, x = 334 x the
    // float step nearest 4 / 677, value 3.92308.
    app->key(QStringLiteral("Right Down Right 2 Left Left Left Left Left"));
    QVERIFY2(shotWhere([&](const QImage& s) { return labelsShow(s, "X: 1.973", " Y: 3.923"); }),
             "the readout does not show X: 1.973 and Y: 3.923");
    const QImage shown = last.convertToFormat(QImage::Format_RGB32);
    const QRect inner = screen.inner();
    // The vertical line: the device columns where most pixels changed are those of logical
    // column 334, one line thick.
    std::map<int, int> columns, rows;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int xx = inner.left(); xx <= inner.right(); ++xx) {
            if (shown.pixel(xx, y) != plotted.pixel(xx, y)) {
                ++columns[xx];
                ++rows[y];
            }
        }
    }
    QList<int> lineColumns, lineRows;
    for (const auto& [c, n] : columns) {
        if (n > inner.height() / 3) {
            lineColumns << c;
        }
    }
    for (const auto& [r, n] : rows) {
        if (n > inner.width() / 3) {
            lineRows << r;
        }
    }
    QList<int> expectedColumns;
    for (int i = 0; i < screen.pen(); ++i) {
        expectedColumns << screen.column(334) + i;
    }
    QCOMPARE(lineColumns, expectedColumns);
    QCOMPARE(lineRows.size(), screen.pen());
    // The horizontal line goes through curve 2's own pixels in that column.
    bool onCurve = false;
    for (int r : lineRows) {
        for (int c = screen.column(334); c < screen.column(335); ++c) {
            onCurve = onCurve || rgb(plotted, c, r) == Blue;
        }
    }
    QVERIFY2(onCurve, "the horizontal line is not on curve 2's pixels in its column");

    app->key(QStringLiteral("Escape"));
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return s.copy(inner) == plotted.copy(inner) && marked(s);
             }),
             "Escape did not restore every pixel of the diagram and the readout");
}

void TestKeyboardEndToEnd::accessKeyTakesTheCrosshairAwayFirst() {
    plotAndFocusByKey(QStringLiteral("Tab"));
    QVERIFY(!QTest::currentTestFailed());
    const QRect inner = screen.inner();
    // The first Up shows the crosshair in the middle, (338, 130); Up takes it to row 129,
    // whose top edge is y 10.428 in the plot's scale; End to the right edge, x 3.994.
    app->key(QStringLiteral("Up Up End"));
    QVERIFY2(shotWhere([&](const QImage& s) { return labelsShow(s, "X: 3.994", " Y: 10.428"); }),
             "Up and End did not take the crosshair to the right edge, a row above the middle");
    app->key(QStringLiteral("alt+o"));
    // The same diagram again, no crosshair, empty readouts, and the focus on the button.
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return s.copy(inner) == plotted.copy(inner) &&
                        sameIn(s.convertToFormat(QImage::Format_RGB32), plotted, frameOf(screen));
             }),
             "Alt+O left a crosshair, a readout or the focus mark behind");
    // Nothing of the crosshair went into the picture the clear command shows.
    app->key(QStringLiteral("alt+c"));
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return count(s, inner, Red) == 0 && count(s, inner, Blue) == 0 &&
                        count(s, inner, 0x1010de) == 0 && count(s, inner, 0x00ff00) == 0;
             }),
             "Alt+C after the crosshair left curves or crosshair pixels behind");
}

void TestKeyboardEndToEnd::focusMarkFromTheKeyboardNotFromAClick() {
    plotAndFocusByKey(QStringLiteral("Return")); // Enter in the last field moves on
    QVERIFY(!QTest::currentTestFailed());
    const QRect inner = screen.inner();
    const QRegion frame = frameOf(screen);
    // Tab on to the next control: the mark goes.
    app->key(QStringLiteral("Tab"));
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return sameIn(s.convertToFormat(QImage::Format_RGB32), plotted, frame);
             }),
             "the focus mark stayed after Tab took the focus away");
    // A click into the plot area gives it the focus without a mark; the keys then work.
    // The window manager holds a press on a window until it lets it go, and holds no keys:
    // the keys wait until the press has shown the mouse crosshair and the release has
    // taken it away again, or a slow window manager would let them in first.
    const QPoint in = inner.topLeft() + QPoint(int(40 * factor), int(200 * factor));
    app->mouse({"mousemove", "--sync", QString::number(in.x()), QString::number(in.y())});
    app->mouse({"mousedown", "1"});
    QVERIFY2(shotWhere([&](const QImage& s) { return s.copy(inner) != plotted.copy(inner); }),
             "a press into the plot area showed no crosshair");
    app->mouse({"mouseup", "1"});
    QVERIFY2(shotWhere([&](const QImage& s) { return s.copy(inner) == plotted.copy(inner); }),
             "the release in the plot area left the crosshair");
    // Home as the first key after the click shows the crosshair at the left edge, in the
    // middle row (130); the second Home leaves it there.
    app->key(QStringLiteral("Home Home"));
    QVERIFY2(shotWhere([&](const QImage& s) { return labelsShow(s, "X: 0.", " Y: 10.343"); }),
             "after a click into the plot area, Home did not show the crosshair");
    QVERIFY2(sameIn(last.convertToFormat(QImage::Format_RGB32), plotted, frame),
             "a click into the plot area showed the focus mark");
    // Shift+Tab back from the next control: marked again.
    app->key(QStringLiteral("Tab shift+Tab"));
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return marked(s) && s.copy(inner) == plotted.copy(inner);
             }),
             "Shift+Tab into the plot area shows no focus mark");
}

int main(int argc, char** argv) {
    // The expected label texts are rendered here, off screen, at the window's scale factor,
    // with the program's fonts and font settings.
    leaveTheDesktop();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scaleFactor()));
    QGuiApplication application(argc, argv);
    TestKeyboardEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_keyboard.moc"

QList<int> TestKeyboardEndToEnd::verticalLine(const QImage& shot) const {
    const QRect inner = screen.inner();
    QList<int> columns;
    for (int xx = inner.left(); xx <= inner.right(); ++xx) {
        int changed = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            changed += shot.pixel(xx, y) != plotted.pixel(xx, y) ? 1 : 0;
        }
        if (changed > inner.height() / 3) {
            columns << xx;
        }
    }
    return columns;
}

bool TestKeyboardEndToEnd::valuesWindowShown() const {
    return !x->run("xdotool", {"search", "--onlyvisible", "--name", "^Telvaro Values$"})
                .trimmed()
                .isEmpty();
}

void TestKeyboardEndToEnd::jumpKeysAndTheValuesTable() {
    using telvaro::test::crossingsOf;
    using telvaro::test::drawn677;
    plotAndFocusByKey(QStringLiteral("Tab"));
    QVERIFY(!QTest::currentTestFailed());
    // The readout labels' "0.###": three decimals, the point kept when none is left.
    auto shown = [](double v) {
        QString t = QString::number(v, 'f', 3);
        while (t.endsWith('0')) {
            t.chop(1);
        }
        return t;
    };
    auto lineAt = [&](int column) {
        QList<int> columns;
        for (int i = 0; i < screen.pen(); ++i) {
            columns << screen.column(column) + i;
        }
        return columns;
    };
    // 2 puts the crosshair on curve 2 in the middle column, on the grid line x = 2; G goes
    // on to the grid line x = 3, column 507, still on curve 2.
    app->key(QStringLiteral("2 g"));
    const QString y507 = " Y: " + shown(drawn677(2)[507]);
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return labelsShow(s, "X: " + shown(float(507 * 4.0 / 677)), y507);
             }),
             qPrintable("2 and G: the readout does not show column 507 and" + y507));
    QCOMPARE(verticalLine(last), lineAt(507));
    // Shift+G back to the middle line, then '.' to where curve 2 is next crossed.
    int crossed = 677;
    for (int other : {1, 3}) {
        for (int c : crossingsOf(std::min(2, other), std::max(2, other))) {
            if (c > 338) {
                crossed = std::min(crossed, c);
            }
        }
    }
    QVERIFY(crossed < 677);
    app->key(QStringLiteral("shift+g period"));
    const QString yCrossed = " Y: " + shown(drawn677(2)[std::size_t(crossed)]);
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return labelsShow(s, "X: " + shown(float(crossed * 4.0 / 677)), yCrossed);
             }),
             qPrintable(
                 QString("Shift+G and '.': the readout does not show column %1 and").arg(crossed) +
                 yCrossed));
    QCOMPARE(verticalLine(last), lineAt(crossed));

    // T opens the values table in a window of its own, beside the main window; Escape
    // closes it and the keys are the plot area's again, its diagram as it was.
    app->key(QStringLiteral("t"));
    QVERIFY2(eventually([&] { return valuesWindowShown(); }, 8000),
             "T did not show the window \"Telvaro Values\"");
    // Where the window manager put it: on the screen, all of it. (These screens leave no
    // room beside the main window, where the window goes when there is: see tst_values.)
    const QString id =
        x->run("xdotool", {"search", "--onlyvisible", "--name", "^Telvaro Values$"}).trimmed();
    const QString geometry = x->run("xdotool", {"getwindowgeometry", "--shell", id});
    auto field = [&](const char* name) {
        return geometry.section(QString(name) + "=", 1).section('\n', 0, 0).toInt();
    };
    const QRect table(field("X"), field("Y"), field("WIDTH"), field("HEIGHT"));
    QVERIFY2(QRect(QPoint(0, 0), x->screenSize()).contains(table),
             qPrintable(QString("the values window (%1, %2, %3 x %4) is not on the screen")
                            .arg(table.x())
                            .arg(table.y())
                            .arg(table.width())
                            .arg(table.height())));
    const QRect inner = screen.inner();
    app->key(QStringLiteral("Escape"));
    QVERIFY2(eventually([&] { return !valuesWindowShown(); }, 8000),
             "Escape did not close the values window");
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return s.copy(inner) == plotted.copy(inner) && marked(s);
             }),
             "after the table the plot area has not the focus again, or its diagram changed");
    app->key(QStringLiteral("Home"));
    QVERIFY2(shotWhere([&](const QImage& s) { return verticalLine(s) == lineAt(0); }),
             "Home after the table did not reach the plot area");
}
