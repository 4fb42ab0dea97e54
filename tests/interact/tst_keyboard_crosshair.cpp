// The keyboard crosshair on a stand-in window: a field, the plot area and another field,
// driven by real key, focus and mouse events; the crosshair read from the surface's
// pixels, the readout from two labels, the spoken text from the signal.
#include "app/crosshair_wiring.h"
#include "curve_figures.h"
#include "grid_figures.h"
#include "interact/crosshair.h"
#include "interact/keyboard_crosshair.h"
#include "pixels.h"
#include "plot/auto_scale.h"
#include "plot/plot_curves.h"
#include "plot/plot_settings.h"
#include "plot/traced_samples.h"
#include "surface/surface_widget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace telvaro;

namespace {

constexpr Colour Back = Rgb(239, 239, 222);
constexpr Colour Yellow = Rgb(255, 255, 0);
constexpr Colour CurveColour[] = {0, Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(0, 192, 192)};
constexpr int Border = 2;
constexpr int W = 677, H = 261;    // the plot area's inner size in pixels
constexpr QPoint Centre(338, 130); // its middle pixel

using Picture = std::vector<Colour>;

Picture screenPixels(const Surface& s) {
    Picture px;
    px.reserve(std::size_t(W) * H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            px.push_back(s.screenPixel(x, y));
        }
    }
    return px;
}

Colour at(const Picture& px, int x, int y) {
    return px[std::size_t(y) * W + x];
}

// A crosshair at column cx and row cy on a picture: the dots (every other pixel, from the
// raster's origin) of both lines XORed with the pen, where the lines cross twice.
Picture withCrosshair(Picture px, QPoint c, Colour pen) {
    for (int y = 0; y < H; y += 2) {
        px[std::size_t(y) * W + c.x()] ^= pen;
    }
    for (int x = 0; x < W; x += 2) {
        px[std::size_t(c.y()) * W + x] ^= pen;
    }
    return px;
}

// The column and the row where a crosshair stands over `before`: those with the most
// changed pixels; (-1, -1) when nothing changed.
QPoint crosshairOver(const Picture& before, const Picture& now) {
    std::vector<int> columns(W), rows(H);
    bool any = false;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (at(before, x, y) != at(now, x, y)) {
                ++columns[std::size_t(x)];
                ++rows[std::size_t(y)];
                any = true;
            }
        }
    }
    if (!any) {
        return {-1, -1};
    }
    return QPoint(int(std::max_element(columns.begin(), columns.end()) - columns.begin()),
                  int(std::max_element(rows.begin(), rows.end()) - rows.begin()));
}

// A key written as in the tables: "Left", "Home", "PgUp", "1", "Esc", after any of "S-"
// (Shift), "C-" (Ctrl), "A-" (Alt), "M-" (Meta) and "K-" (from the keypad, as it sends
// its arrows, Home, End, Page Up and Page Down with NumLock off): "S-Left", "K-Home".
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

Key keyOf(QString name) {
    static const QHash<QString, Qt::KeyboardModifier> prefixes{{"S-", Qt::ShiftModifier},
                                                               {"C-", Qt::ControlModifier},
                                                               {"A-", Qt::AltModifier},
                                                               {"M-", Qt::MetaModifier},
                                                               {"K-", Qt::KeypadModifier}};
    Qt::KeyboardModifiers modifiers;
    while (name.size() > 2 && prefixes.contains(name.left(2))) {
        modifiers |= prefixes.value(name.left(2));
        name = name.mid(2);
    }
    static const QHash<QString, Qt::Key> keys{{"Left", Qt::Key_Left},
                                              {"Right", Qt::Key_Right},
                                              {"Up", Qt::Key_Up},
                                              {"Down", Qt::Key_Down},
                                              {"Home", Qt::Key_Home},
                                              {"End", Qt::Key_End},
                                              {"PgUp", Qt::Key_PageUp},
                                              {"PgDn", Qt::Key_PageDown},
                                              {"1", Qt::Key_1},
                                              {"2", Qt::Key_2},
                                              {"3", Qt::Key_3},
                                              {"Esc", Qt::Key_Escape},
                                              {"Tab", Qt::Key_Tab},
                                              {"Backtab", Qt::Key_Backtab},
                                              {"]", Qt::Key_BracketRight},
                                              {"[", Qt::Key_BracketLeft},
                                              {".", Qt::Key_Period},
                                              {",", Qt::Key_Comma},
                                              {"G", Qt::Key_G}};
    if (!keys.contains(name)) {
        qFatal("no key %s", qPrintable(name));
    }
    return {keys.value(name), modifiers};
}

// "Right x5" stands for five Rights.
QStringList expand(const QString& sequence) {
    QStringList out;
    const QStringList words = sequence.split(' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i + 1 < words.size() && words[i + 1].startsWith('x')) {
            const int times = words[i + 1].mid(1).toInt();
            for (int t = 0; t < times; ++t) {
                out << words[i];
            }
            ++i;
        } else {
            out << words[i];
        }
    }
    return out;
}

// A window with a field before the plot area and one after it, wired as frmMain wires
// the plot area: the mouse signals to the three handlers, the keyboard crosshair as the
// plot area's event filter.
struct Stand {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    SurfaceWidget* widget = new SurfaceWidget(QSize(W, H), Back, Border, &window);
    QLineEdit* after = new QLineEdit(&window);
    QLabel* lblXcord = new QLabel(widget);
    QLabel* lblYcord = new QLabel(widget);
    PlotSettings settings;
    Crosshair cross{widget->surface(), settings, {}, {}};
    KeyboardCrosshair keys{cross};
    QSignalSpy spoken{&keys, &KeyboardCrosshair::spokenReadoutChanged};
    Qt::MouseButtons held;

    Stand() {
        AssignPlotDefaults(settings);
        before->setGeometry(0, 0, 100, 24);
        widget->move(0, 30);
        after->setGeometry(0, 30 + H + 2 * Border + 6, 100, 24);
        window.resize(W + 2 * Border, 30 + H + 2 * Border + 36);
        widget->setFocusPolicy(Qt::StrongFocus);
        QWidget::setTabOrder(before, widget);
        QWidget::setTabOrder(widget, after);
        lblXcord->move(237, 2);
        lblYcord->move(401, 2);
        cross.readout = {[this](const QString& s) { lblXcord->setText(s); },
                         [this](const QString& s) { lblYcord->setText(s); }};
        widget->installEventFilter(&keys);
        WireMouseToCrosshair(*widget, cross);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(widget->hasFocus());
    }

    Surface& pic() { return widget->surface(); }

    // The three curves as the plot command draws them, and the plot told to the keys.
    void plot() {
        pic().SetAutoRedraw(false);
        pic().SetScaleMode(ScaleMode::Pixels);
        const std::int32_t n = std::int32_t(pic().ScaleWidth());
        AutoScale(pic(), settings, settings.xMin, settings.xMax, n);
        PlotCurves(pic(), settings, settings.xMin, settings.xMax, n);
        keys.setTracedCurves(TracedBy(settings, n));
    }

    void type(const QString& sequence) {
        for (const QString& name : expand(sequence)) {
            const Key k = keyOf(name);
            QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
        }
    }

    // Types the keys; the picture before them, and where the crosshair they leave over it
    // stands: (-1, -1) unless a yellow crosshair is all that changed.
    std::pair<Picture, QPoint> crosshairAfter(const QString& keys) {
        const Picture before = screenPixels(pic());
        type(keys);
        const Picture now = screenPixels(pic());
        const QPoint c = crosshairOver(before, now);
        const bool alone = c.x() >= 0 && now == withCrosshair(before, c, Yellow);
        return {before, alone ? c : QPoint(-1, -1)};
    }

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button) {
        held = type == QEvent::MouseButtonRelease ? held & ~Qt::MouseButtons(button)
               : type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                   ? held | button
                   : held;
        const QPointF local(p.x() + Border + 0.5, p.y() + Border + 0.5);
        QMouseEvent e(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }

    QString readout() const { return lblXcord->text() + "|" + lblYcord->text(); }
    QString lastSpoken() const {
        return spoken.isEmpty() ? QString("(nothing)") : spoken.last().at(0).toString();
    }
};

} // namespace

class TestKeyboardCrosshair : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void keysMoveTheCrosshair_data();
    void keysMoveTheCrosshair();
    void firstKeyShowsItAtItsTarget_data();
    void firstKeyShowsItAtItsTarget();
    void keysWithCtrlAltOrMetaGoToTheWindow_data();
    void keysWithCtrlAltOrMetaGoToTheWindow();
    void snapsOntoTheTracedSample_data();
    void snapsOntoTheTracedSample();
    void hiddenCurveKeyDoesNothing();
    void curveKeysDoNothingWithoutAPlot();
    void aClearTakesTheCurvesFromTheKeys();
    void releasedBy_data();
    void releasedBy();
    void keysLeaveAMouseDragAlone();
    void keysWaitForTheLastButton_data();
    void keysWaitForTheLastButton();
    void spokenTextHasTheUsersSeparator();
    void movesAreToldOnlyWhileSomebodyHears();
    void focusMarkFromTheKeyboardOnly();
    void jumpsGoToWhatMatters_data();
    void jumpsGoToWhatMatters();
    void aJumpWithNowhereToGoSaysSoOnce_data();
    void aJumpWithNowhereToGoSaysSoOnce();
};

namespace {

using telvaro::test::crossingsOf;
using telvaro::test::drawn677;
using telvaro::test::GridColumns;
using telvaro::test::turnsOf;

// The first turn of curve k right of column `from` (or the last left of it), worked out
// from the formulas: (column, peak).
std::pair<int, bool> turnFrom(int k, int from, bool right) {
    const auto turns = turnsOf(drawn677(k));
    std::pair<int, bool> found{-1, false};
    for (const auto& t : turns) {
        if (right ? t.first > from : t.first < from) {
            if (right) {
                return t;
            }
            found = t;
        }
    }
    return found;
}

// The first column right of `from` (or the last left of it) where another curve crosses
// curve k, and which curves cross it there.
std::pair<int, QString> crossingFrom(int k, int from, bool right) {
    std::map<int, QStringList> at;
    for (int other = 1; other <= 3; ++other) {
        if (other != k) {
            for (int column : crossingsOf(std::min(k, other), std::max(k, other))) {
                at[column] << QString::number(other);
            }
        }
    }
    std::pair<int, QString> found{-1, {}};
    for (const auto& [column, curves] : at) {
        if (right ? column > from : column < from) {
            const QString said = (curves.size() > 1 ? "; crosses curves " : "; crosses curve ") +
                                 curves.join(" and ");
            if (right) {
                return {column, said};
            }
            found = {column, said};
        }
    }
    return found;
}

} // namespace

void TestKeyboardCrosshair::jumpsGoToWhatMatters_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("column");   // where the last key leaves the crosshair
    QTest::addColumn<int>("curve");    // the curve followed then, 0 for none
    QTest::addColumn<QString>("said"); // how the spoken readout ends
    const auto [nextTurn, nextIsPeak] = turnFrom(1, 338, true);
    const auto [previousTurn, previousIsPeak] = turnFrom(1, 338, false);
    const auto [next3, next3IsPeak] = turnFrom(3, 338, true);
    QVERIFY(nextTurn > 338 && previousTurn >= 0 && next3 > 338);
    QTest::newRow("] first: curve 1's next turn from the middle")
        << "]" << nextTurn << 1 << (nextIsPeak ? "; peak" : "; valley");
    QTest::newRow("[ first: curve 1's turn before the middle")
        << "[" << previousTurn << 1 << (previousIsPeak ? "; peak" : "; valley");
    QTest::newRow("] along a followed curve 3")
        << "Right 3 ]" << next3 << 3 << (next3IsPeak ? "; peak" : "; valley");
    const auto [second, secondIsPeak] = turnFrom(1, nextTurn, true);
    QTest::newRow("] twice") << "] ]" << second << 1 << (secondIsPeak ? "; peak" : "; valley");
    QTest::newRow("] then [ comes back")
        << "] ] [" << nextTurn << 1 << (nextIsPeak ? "; peak" : "; valley");
    const auto [cross, crossSaid] = crossingFrom(1, 338, true);
    const auto [crossBack, crossBackSaid] = crossingFrom(1, 338, false);
    const auto [cross3, cross3Said] = crossingFrom(3, 0, true);
    QVERIFY(cross > 338 && crossBack >= 0 && cross3 > 0);
    QTest::newRow(". first: curve 1's next crossing") << "." << cross << 1 << crossSaid;
    QTest::newRow(", first: curve 1's crossing before the middle")
        << "," << crossBack << 1 << crossBackSaid;
    QTest::newRow(". along curve 3 from the left edge") << "Home 3 ." << cross3 << 3 << cross3Said;
    // The vertical grid lines, the edges among them.
    QTest::newRow("G from the middle line") << "G" << GridColumns[2] << 0 << "";
    QTest::newRow("Shift+G from the middle line") << "S-G" << GridColumns[0] << 0 << "";
    QTest::newRow("Shift+G to the left edge") << "S-G S-G" << 0 << 0 << "";
    QTest::newRow("G to the right edge") << "Right G G" << 676 << 0 << "";
    QTest::newRow("G keeps a followed curve") << "Right 2 G" << GridColumns[2] << 2 << "";
    QTest::newRow("G after Home") << "Home G" << GridColumns[0] << 0 << "";
    QTest::newRow("an arrow after a jump says no more of it")
        << "] Right" << nextTurn + 1 << 1 << "";
}

void TestKeyboardCrosshair::jumpsGoToWhatMatters() {
    QFETCH(QString, keys);
    QFETCH(int, column);
    QFETCH(int, curve);
    QFETCH(QString, said);
    Stand s;
    s.plot();
    QSignalSpy steps(&s.keys, &KeyboardCrosshair::steppedOnCurve);
    const auto [before, cross] = s.crosshairAfter(keys);
    QCOMPARE(cross.x(), column);
    QCOMPARE(s.keys.followedCurve(), curve);
    const QString x = telvaro::test::said(float(column * 4.0 / 677));
    QVERIFY2(s.lastSpoken().startsWith("X: " + x + " MHz, Y: "), qPrintable(s.lastSpoken()));
    const QString following = curve != 0 ? QString("; following curve %1").arg(curve) : QString();
    QVERIFY2(s.lastSpoken().endsWith(following + said), qPrintable(s.lastSpoken()));
    if (curve != 0) {
        // On the curve's sample in that column (where curves cross, another curve's colour
        // may lie over its pixel), with its step tone asked for.
        const QString y = telvaro::test::said(drawn677(curve)[std::size_t(column)]);
        QVERIFY2(s.lastSpoken().contains(" MHz, Y: " + y + " dB; "), qPrintable(s.lastSpoken()));
        const Colour under = at(before, column, cross.y());
        QVERIFY(under == CurveColour[1] || under == CurveColour[2] || under == CurveColour[3]);
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.last().at(0).toInt(), curve);
        QCOMPARE(steps.last().at(1).toInt(), column);
    }
}

void TestKeyboardCrosshair::aJumpWithNowhereToGoSaysSoOnce_data() {
    QTest::addColumn<bool>("plotted");
    QTest::addColumn<QString>("keys"); // leave the crosshair where the last jump finds nothing
    QTest::addColumn<QString>("jump");
    QTest::addColumn<int>("column"); // where it stays, or -1 for not shown
    QTest::newRow("G at the right edge") << true << "End"
                                         << "G" << 676;
    QTest::newRow("Shift+G at the left edge") << true << "Home"
                                              << "S-G" << 0;
    QTest::newRow("] past curve 1's last turn") << true << "End"
                                                << "]" << 676;
    QTest::newRow(", before curve 1's first crossing") << true << "Home"
                                                       << "," << 0;
    QTest::newRow("] before any plot") << false << ""
                                       << "]" << -1;
    QTest::newRow(". before any plot") << false << ""
                                       << "." << -1;
}

void TestKeyboardCrosshair::aJumpWithNowhereToGoSaysSoOnce() {
    QFETCH(bool, plotted);
    QFETCH(QString, keys);
    QFETCH(QString, jump);
    QFETCH(int, column);
    Stand s;
    if (plotted) {
        s.plot();
    }
    s.type(keys);
    const Picture before = screenPixels(s.pic());
    const qsizetype told = s.spoken.size();
    QSignalSpy nothing(&s.keys, &KeyboardCrosshair::nothingThere);
    s.type(jump);
    QCOMPARE(nothing.size(), 1);
    // A held key's repeats say nothing more; the next press does.
    const Key k = keyOf(jump);
    QKeyEvent repeat(QEvent::KeyPress, k.key, k.modifiers, QString(), true);
    QApplication::sendEvent(s.widget, &repeat);
    QCOMPARE(nothing.size(), 1);
    s.type(jump);
    QCOMPARE(nothing.size(), 2);
    QVERIFY(screenPixels(s.pic()) == before);
    QCOMPARE(s.spoken.size(), told);
    QCOMPARE(s.keys.shown(), column >= 0);
    if (column >= 0) {
        QCOMPARE(s.keys.position().x(), column);
    }
}

void TestKeyboardCrosshair::keysMoveTheCrosshair_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QPoint>("pixel"); // where the crosshair stands after them
    QTest::newRow("the first key shows it in the middle") << "Right" << Centre;
    QTest::newRow("an arrow as the first key does not step") << "Up" << Centre;
    QTest::newRow("Right") << "Right Right" << QPoint(339, 130);
    QTest::newRow("Left") << "Right Left x2" << QPoint(336, 130);
    QTest::newRow("Up") << "Right Up" << QPoint(338, 129);
    QTest::newRow("Down") << "Right Down x3" << QPoint(338, 133);
    QTest::newRow("Shift+Right") << "Right S-Right" << QPoint(348, 130);
    QTest::newRow("Shift+Left") << "Right S-Left x2" << QPoint(318, 130);
    QTest::newRow("Shift+Up") << "Right S-Up" << QPoint(338, 120);
    QTest::newRow("Shift+Down") << "Right S-Down" << QPoint(338, 140);
    QTest::newRow("Home") << "Right Home" << QPoint(0, 130);
    QTest::newRow("End") << "Right End" << QPoint(676, 130);
    QTest::newRow("Page Up") << "Right PgUp" << QPoint(338, 0);
    QTest::newRow("Page Down") << "Right PgDn" << QPoint(338, 260);
    QTest::newRow("not past the left edge") << "Right Home Left S-Left" << QPoint(0, 130);
    QTest::newRow("not past the right edge") << "Right End Right S-Right" << QPoint(676, 130);
    QTest::newRow("not past the top edge") << "Right PgUp Up S-Up" << QPoint(338, 0);
    QTest::newRow("not past the bottom edge") << "Right PgDn Down S-Down" << QPoint(338, 260);
    QTest::newRow("Shift near an edge stops at it")
        << "Right End S-Left S-Right" << QPoint(676, 130);
    QTest::newRow("shown again where it was left") << "Right Right Esc Left" << QPoint(339, 130);
    QTest::newRow("a corner, left and shown again") << "Home Home PgDn Esc Up" << QPoint(0, 260);
    QTest::newRow("Shift+arrow as the first key does not step either") << "S-Down" << Centre;
    // The keypad's keys with NumLock off are the same keys.
    QTest::newRow("keypad Left") << "K-Left K-Left" << QPoint(337, 130);
    QTest::newRow("keypad Right") << "K-Right K-Right" << QPoint(339, 130);
    QTest::newRow("keypad Up") << "K-Up K-Up" << QPoint(338, 129);
    QTest::newRow("keypad Down") << "K-Down K-Down" << QPoint(338, 131);
    QTest::newRow("keypad Shift+Right") << "K-Right K-S-Right" << QPoint(348, 130);
    QTest::newRow("keypad Home") << "Right K-Home" << QPoint(0, 130);
    QTest::newRow("keypad End") << "Right K-End" << QPoint(676, 130);
    QTest::newRow("keypad Page Up") << "Right K-PgUp" << QPoint(338, 0);
    QTest::newRow("keypad Page Down") << "Right K-PgDn" << QPoint(338, 260);
    QTest::newRow("keypad End as the first key") << "K-End" << QPoint(676, 130);
}

void TestKeyboardCrosshair::keysMoveTheCrosshair() {
    QFETCH(QString, keys);
    QFETCH(QPoint, pixel);
    Stand s;
    QCOMPARE(s.crosshairAfter(keys).second, pixel);
    // Before any plot the plot area measures in twips, 15 to a pixel: whole numbers, which
    // the labels show with the separator after them and the spoken text without it.
    const QString x = QString::number(pixel.x() * 15), y = QString::number(pixel.y() * 15);
    QCOMPARE(s.readout(), "X: " + x + ".| Y: " + y + ".");
    QCOMPARE(s.lastSpoken(), "X: " + x + ", Y: " + y);
    QVERIFY(s.widget->hasFocus());
}

void TestKeyboardCrosshair::firstKeyShowsItAtItsTarget_data() {
    // Each row: keys that leave the crosshair somewhere and take it away again, then the
    // first key that shows it again; where it shows, the readout labels, what is spoken and
    // the curve followed (whose pixel the horizontal line lies on), 0 for none.
    QTest::addColumn<bool>("plotted");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QString>("readout");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<int>("curve");
    // Before a plot, in twips: the middle is (5070, 1950).
    QTest::newRow("Home the first time") << false << ""
                                         << "Home" << QPoint(0, 130) << "X: 0.| Y: 1950."
                                         << "X: 0, Y: 1950" << 0;
    QTest::newRow("End the first time") << false << ""
                                        << "End" << QPoint(676, 130) << "X: 10140.| Y: 1950."
                                        << "X: 10140, Y: 1950" << 0;
    QTest::newRow("Page Up the first time") << false << ""
                                            << "PgUp" << QPoint(338, 0) << "X: 5070.| Y: 0."
                                            << "X: 5070, Y: 0" << 0;
    QTest::newRow("Page Down the first time") << false << ""
                                              << "PgDn" << QPoint(338, 260) << "X: 5070.| Y: 3900."
                                              << "X: 5070, Y: 3900" << 0;
    QTest::newRow("Shift+End the first time")
        << false << ""
        << "S-End" << QPoint(676, 130) << "X: 10140.| Y: 1950."
        << "X: 10140, Y: 1950" << 0;
    // Left at (339, 140): the edge keys keep the other coordinate.
    const QString left = "Right Right S-Down Esc";
    QTest::newRow("Home where it was left")
        << false << left << "Home" << QPoint(0, 140) << "X: 0.| Y: 2100."
        << "X: 0, Y: 2100" << 0;
    QTest::newRow("End where it was left")
        << false << left << "End" << QPoint(676, 140) << "X: 10140.| Y: 2100."
        << "X: 10140, Y: 2100" << 0;
    QTest::newRow("Page Up where it was left")
        << false << left << "PgUp" << QPoint(339, 0) << "X: 5085.| Y: 0."
        << "X: 5085, Y: 0" << 0;
    QTest::newRow("Page Down where it was left")
        << false << left << "PgDn" << QPoint(339, 260) << "X: 5085.| Y: 3900."
        << "X: 5085, Y: 3900" << 0;
    QTest::newRow("an arrow where it was left")
        << false << left << "Left" << QPoint(339, 140) << "X: 5085.| Y: 2100."
        << "X: 5085, Y: 2100" << 0;
    // After a plot, in the diagram's units, y from 21.342 in row 0 to -0.74 under row 260:
    // row 130 is y 10.343, and the values 4.081, 1 and 0 lie in rows 204, 240 and 252.
    QTest::newRow("End after a plot")
        << true << ""
        << "End" << QPoint(676, 130) << "X: 3.994| Y: 10.343"
        << "X: 3.994 MHz, Y: 10.343 dB; curve 1 16.473, curve 2 21.342, curve 3 15.161" << 0;
    QTest::newRow("2 the first time: curve 2 in the middle column")
        << true << ""
        << "2" << QPoint(338, 204) << "X: 1.997| Y: 4.081"
        << "X: 1.997 MHz, Y: 4.081 dB; curve 1 4.838, curve 2 4.081, curve 3 3.453; following "
           "curve 2"
        << 2;
    QTest::newRow("1 where it was left, at curve 1's minimum")
        << true << "Home S-Right x8 Right x4 Esc"
        << "1" << QPoint(84, 260) << "X: 0.496| Y: -0.74"
        << "X: 0.496 MHz, Y: -0.74 dB; curve 1 -0.74, curve 2 0.503, curve 3 0.41; following curve "
           "1"
        << 1;
    QTest::newRow("1 at the left edge: whole numbers")
        << true << "Home Esc"
        << "1" << QPoint(0, 240) << "X: 0.| Y: 1."
        << "X: 0 MHz, Y: 1 dB; curve 1 1, curve 2 0, curve 3 0; following curve 1" << 1;
    QTest::newRow("3 at the left edge")
        << true << "Home Esc"
        << "3" << QPoint(0, 252) << "X: 0.| Y: 0."
        << "X: 0 MHz, Y: 0 dB; curve 1 1, curve 2 0, curve 3 0; following curve 3" << 3;
    QTest::newRow("2 after following curve 1 there and Escape")
        << true << "Right 1 Esc"
        << "2" << QPoint(338, 204) << "X: 1.997| Y: 4.081"
        << "X: 1.997 MHz, Y: 4.081 dB; curve 1 4.838, curve 2 4.081, curve 3 3.453; following "
           "curve 2"
        << 2;
    QTest::newRow("Home after following curve 2: the row it was left in, no curve")
        << true << "Right 2 Esc"
        << "Home" << QPoint(0, 204) << "X: 0.| Y: 4.083"
        << "X: 0 MHz, Y: 4.083 dB; curve 1 1, curve 2 0, curve 3 0" << 0;
}

void TestKeyboardCrosshair::firstKeyShowsItAtItsTarget() {
    QFETCH(bool, plotted);
    QFETCH(QString, before);
    QFETCH(QString, key);
    QFETCH(QPoint, pixel);
    QFETCH(QString, readout);
    QFETCH(QString, spoken);
    QFETCH(int, curve);
    Stand s;
    if (plotted) {
        s.plot();
    }
    const Picture empty = screenPixels(s.pic());
    s.type(before);
    QVERIFY(screenPixels(s.pic()) == empty);
    QVERIFY(!s.keys.shown());
    const qsizetype told = s.spoken.size();
    s.type(key);
    // Shown at once, and only there: the picture a mouse pressed and held at that pixel
    // makes, the crosshair in the crosshair's yellow XORed over the plot.
    const Picture now = screenPixels(s.pic());
    QCOMPARE(crosshairOver(empty, now), pixel);
    QVERIFY(now == withCrosshair(empty, pixel, Yellow));
    QVERIFY(!s.pic().AutoRedraw()); // as the press leaves it, so the drag stays off the image
    QCOMPARE(s.readout(), readout);
    QCOMPARE(s.spoken.size(), told + 1);
    QCOMPARE(s.lastSpoken(), spoken);
    QCOMPARE(s.keys.followedCurve(), curve);
    if (curve != 0) {
        QCOMPARE(at(empty, pixel.x(), pixel.y()), CurveColour[curve]);
    }
    // Escape takes it away whole.
    s.type("Esc");
    QVERIFY(screenPixels(s.pic()) == empty);
}

void TestKeyboardCrosshair::keysWithCtrlAltOrMetaGoToTheWindow_data() {
    // The keys held with Ctrl, Alt or Meta are the window's and the desktop's (access keys,
    // shortcuts): they neither show nor move the crosshair, and they go on to the window.
    QTest::addColumn<QString>("key");
    for (const char* modifier : {"C-", "A-", "M-", "C-S-", "C-K-"}) {
        for (const char* key : {"Right", "Up", "Home", "End", "PgDn", "1", "2"}) {
            const QString name = QString(modifier) + key;
            QTest::newRow(qPrintable(name)) << name;
        }
    }
}

void TestKeyboardCrosshair::keysWithCtrlAltOrMetaGoToTheWindow() {
    QFETCH(QString, key);
    const Qt::Key code = keyOf(key).key;
    Stand s;
    s.plot();
    struct WindowKeys : QObject {
        Qt::Key code;
        int got = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            got += e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == code;
            return false;
        }
    } window;
    window.code = code;
    s.window.installEventFilter(&window);
    const Picture empty = screenPixels(s.pic());
    // As the first key.
    s.type(key);
    QVERIFY(!s.keys.shown());
    QVERIFY(screenPixels(s.pic()) == empty);
    QCOMPARE(s.spoken.size(), 0);
    QCOMPARE(window.got, 1);
    // With the crosshair shown, and onto curve 1 so that Home and End would move it along.
    s.type("Right 1");
    const Picture shown = screenPixels(s.pic());
    const QString readout = s.readout();
    const qsizetype told = s.spoken.size();
    s.type(key);
    QVERIFY(screenPixels(s.pic()) == shown);
    QCOMPARE(s.readout(), readout);
    QCOMPARE(s.spoken.size(), told);
    QCOMPARE(s.keys.followedCurve(), 1);
    QCOMPARE(window.got, 2);
}

void TestKeyboardCrosshair::snapsOntoTheTracedSample_data() {
    // Samples are x = float(4 / 677) * i, which puts sample i in pixel column i; the values
    // are the curve formulas there, rounded to floats, then to "0.###".
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("curve");  // whose pixels the horizontal line must lie on
    QTest::addColumn<int>("column"); // of the vertical line
    QTest::addColumn<QString>("yReadout");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("curve 2 in the middle") << "Right 2" << 2 << 338 << " Y: 4.081"
                                           << "X: 1.997 MHz, Y: 4.081 dB; curve 1 4.838, curve 2 "
                                              "4.081, curve 3 3.453; following curve 2";
    QTest::newRow("then five to the left, still on curve 2")
        << "Right 2 Left x5" << 2 << 333 << " Y: 3.884"
        << "X: 1.968 MHz, Y: 3.884 dB; curve 1 4.61, curve 2 3.884, curve 3 3.196; following curve "
           "2";
    QTest::newRow("Shift+Right follows too")
        << "Right 3 S-Left x3 S-Right" << 3 << 318 << " Y: 2.582"
        << "X: 1.879 MHz, Y: 2.582 dB; curve 1 3.818, curve 2 3.317, curve 3 2.582; following "
           "curve 3";
    QTest::newRow("curve 1 at its minimum, sample 84")
        << "Home Home S-Right x8 Right x4 1" << 1 << 84 << " Y: -0.74"
        << "X: 0.496 MHz, Y: -0.74 dB; curve 1 -0.74, curve 2 0.503, curve 3 0.41; following curve "
           "1";
    QTest::newRow("curve 2 at its maximum, the last column")
        << "End End 2" << 2 << 676 << " Y: 21.342"
        << "X: 3.994 MHz, Y: 21.342 dB; curve 1 16.473, curve 2 21.342, curve 3 15.161; following "
           "curve 2";
    QTest::newRow("curve 1 followed to End: its first sample in the last column")
        << "Home Home 1 End" << 1 << 676 << " Y: 16.473"
        << "X: 3.994 MHz, Y: 16.473 dB; curve 1 16.473, curve 2 21.342, curve 3 15.161; following "
           "curve 1";
    QTest::newRow("curve 3 at the left edge")
        << "Home Home 3" << 3 << 0 << " Y: 0."
        << "X: 0 MHz, Y: 0 dB; curve 1 1, curve 2 0, curve 3 0; following curve 3";
    QTest::newRow("from curve 3 to curve 1 in the same column")
        << "Home Home Right 3 1" << 1 << 1 << " Y: 0.999"
        << "X: 0.006 MHz, Y: 0.999 dB; curve 1 0.999, curve 2 0.007, curve 3 0.035; following "
           "curve 1";
    // Up and Down leave the curve from the row its value lies in (204 for 4.081).
    QTest::newRow("Up ends following")
        << "Right 2 Up" << 0 << 338 << " Y: 4.167"
        << "X: 1.997 MHz, Y: 4.167 dB; curve 1 4.838, curve 2 4.081, "
           "curve 3 3.453";
    QTest::newRow("Down ends following")
        << "Right 2 Down" << 0 << 338 << " Y: 3.998"
        << "X: 1.997 MHz, Y: 3.998 dB; curve 1 4.838, curve 2 4.081, "
           "curve 3 3.453";
    QTest::newRow("Page Up ends following") << "Right 2 PgUp Left" << 0 << 337 << " Y: 21.342"
                                            << "X: 1.991 MHz, Y: 21.342 dB; curve 1 4.795, curve 2 "
                                               "4.041, curve 3 3.4";
    // Shown again after Escape at the pixel it was left on, row 204, whose top edge is 4.083.
    QTest::newRow("Escape ends following")
        << "Right 2 Esc Left" << 0 << 338 << " Y: 4.083"
        << "X: 1.997 MHz, Y: 4.083 dB; curve 1 4.838, curve 2 4.081, "
           "curve 3 3.453";
}

void TestKeyboardCrosshair::snapsOntoTheTracedSample() {
    QFETCH(QString, keys);
    QFETCH(int, curve);
    QFETCH(int, column);
    QFETCH(QString, yReadout);
    QFETCH(QString, spoken);
    Stand s;
    s.plot();
    const auto [before, cross] = s.crosshairAfter(keys);
    QCOMPARE(cross.x(), column);
    QCOMPARE(s.lblYcord->text(), yReadout);
    QCOMPARE(s.lastSpoken(), spoken);
    if (curve != 0) {
        // The line goes through a pixel the curve's tracing coloured in that column.
        QCOMPARE(at(before, column, cross.y()), CurveColour[curve]);
        QCOMPARE(s.keys.followedCurve(), curve);
    } else {
        QCOMPARE(s.keys.followedCurve(), 0);
    }
}

void TestKeyboardCrosshair::hiddenCurveKeyDoesNothing() {
    Stand s;
    s.settings.curveShown[2] = 0;
    s.plot();
    s.type("Right");
    const Picture shown = screenPixels(s.pic());
    const qsizetype told = s.spoken.size();
    s.type("2");
    QCOMPARE(s.spoken.size(), told);
    QVERIFY(screenPixels(s.pic()) == shown);
    QCOMPARE(s.keys.followedCurve(), 0);
    // Without curve 2 the y range is the other two's, -0.74 to 16.47: y at row 130 is 7.899.
    QCOMPARE(s.lastSpoken(), "X: 1.997 MHz, Y: 7.899 dB; curve 1 4.838, curve 3 3.453");
    s.type("1");
    QCOMPARE(s.lastSpoken(),
             "X: 1.997 MHz, Y: 4.838 dB; curve 1 4.838, curve 3 3.453; following curve 1");
}

void TestKeyboardCrosshair::curveKeysDoNothingWithoutAPlot() {
    Stand s;
    const Picture empty = screenPixels(s.pic());
    s.type("1 2 3");
    QCOMPARE(s.spoken.size(), 0);
    QVERIFY(screenPixels(s.pic()) == empty);
    QCOMPARE(s.readout(), QString("|"));
    s.type("Right");
    const Picture shown = screenPixels(s.pic());
    s.type("1 2 3");
    QCOMPARE(s.spoken.size(), 1);
    QVERIFY(screenPixels(s.pic()) == shown);
    s.type("Esc");

    // After a plot and a clear, the curves are gone to the keys as well.
    s.plot();
    s.keys.setTracedCurves(std::nullopt);
    s.type("Left");
    const qsizetype told = s.spoken.size();
    const Picture cleared = screenPixels(s.pic());
    s.type("2");
    QCOMPARE(s.spoken.size(), told);
    QVERIFY(screenPixels(s.pic()) == cleared);
    QVERIFY(!s.lastSpoken().contains("curve"));
}

void TestKeyboardCrosshair::aClearTakesTheCurvesFromTheKeys() {
    // Curve 2 followed in column 338 and left there, then the plot cleared: the keys know
    // the curves no more, and the samples of that column are gone with them.
    Stand s;
    s.plot();
    s.type("Right 2 Esc");
    s.keys.setTracedCurves(std::nullopt);
    const Picture cleared = screenPixels(s.pic());
    // A curve key as the first key shows nothing.
    s.type("2");
    QVERIFY(!s.keys.shown());
    QVERIFY(screenPixels(s.pic()) == cleared);
    QCOMPARE(s.lastSpoken(), QString());
    // Another first key in the same column tells where the crosshair is, and of no curve.
    s.type("Up");
    QCOMPARE(crosshairOver(cleared, screenPixels(s.pic())), QPoint(338, 204));
    QCOMPARE(s.lastSpoken(), "X: 1.997, Y: 4.083");
    // With it shown, a curve key neither moves the line nor follows a curve.
    const Picture shown = screenPixels(s.pic());
    const qsizetype told = s.spoken.size();
    s.type("2 1 3");
    QVERIFY(screenPixels(s.pic()) == shown);
    QCOMPARE(s.spoken.size(), told);
    QCOMPARE(s.keys.followedCurve(), 0);
    s.type("Left");
    QCOMPARE(s.lastSpoken(), "X: 1.991, Y: 4.083");
}

void TestKeyboardCrosshair::releasedBy_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("focus"); // where the focus is afterwards
    QTest::newRow("Escape") << "Esc"
                            << "plot";
    QTest::newRow("Tab") << "Tab"
                         << "after";
    QTest::newRow("Shift+Tab") << "Backtab"
                               << "before";
    QTest::newRow("a click elsewhere") << "click"
                                       << "after";
    QTest::newRow("the window deactivated") << "deactivate"
                                            << "";
    QTest::newRow("a mouse press in the plot area") << "press"
                                                    << "plot";
    // Its press went elsewhere (to a menu that closed on it): the release still runs MouseUp.
    QTest::newRow("a left release alone in the plot area") << "release"
                                                           << "plot";
}

void TestKeyboardCrosshair::releasedBy() {
    QFETCH(QString, how);
    QFETCH(QString, focus);
    Stand s;
    s.plot();
    const Picture before = screenPixels(s.pic());
    s.type("Right S-Up 2 Left x3");
    const Picture shownPicture = screenPixels(s.pic());
    QVERIFY(shownPicture != before);
    // What the release changes (the two lines and both labels) is painted in one pass.
    QCoreApplication::processEvents();
    test::PaintSpy spy;
    s.widget->installEventFilter(&spy);
    std::unique_ptr<QWidget> other;
    if (how == "click") {
        QTest::mouseClick(s.after, Qt::LeftButton);
    } else if (how == "deactivate") {
        other = std::make_unique<QWidget>();
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other.get()));
    } else if (how == "press") {
        s.mouse(QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton);
    } else if (how == "release") {
        s.mouse(QEvent::MouseButtonRelease, {20, 30}, Qt::LeftButton);
    } else {
        s.type(how);
    }
    // Every pixel is back, and the release did what a mouse release does.
    QVERIFY(screenPixels(s.pic()) == before);
    const QPoint cross = crosshairOver(before, shownPicture);
    QTRY_VERIFY(spy.painted.intersects(s.lblXcord->geometry()) &&
                spy.painted.intersects(s.lblYcord->geometry()) &&
                spy.painted.contains(QRect(Border + cross.x(), Border + 7, 1, 1)) &&
                spy.painted.contains(QRect(Border + 7, Border + cross.y(), 1, 1)));
    QCoreApplication::processEvents();
    QCOMPARE(spy.paints, 1);
    QCOMPARE(s.lastSpoken(), QString());
    QVERIFY(!s.keys.shown());
    if (how == "press") {
        // The press goes on to start a mouse drag: its readout, and no crosshair yet.
        QCOMPARE(s.readout(), "X: 0.118| Y: 18.804");
        QVERIFY(!s.pic().AutoRedraw());
        s.mouse(QEvent::MouseMove, {25, 30}, Qt::NoButton);
        QCOMPARE(crosshairOver(before, screenPixels(s.pic())), QPoint(25, 30));
        s.mouse(QEvent::MouseButtonRelease, {25, 30}, Qt::LeftButton);
        QVERIFY(screenPixels(s.pic()) == before);
    } else {
        QCOMPARE(s.readout(), QString("|"));
        QVERIFY(s.pic().AutoRedraw());
        QCOMPARE(s.pic().DrawMode(), DrawMode::CopyPen);
        QCOMPARE(s.pic().DrawStyle(), DrawStyle::Solid);
    }
    QWidget* expected = focus == "plot"     ? static_cast<QWidget*>(s.widget)
                        : focus == "after"  ? s.after
                        : focus == "before" ? s.before
                                            : nullptr;
    if (expected) {
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    if (expected == s.widget) {
        // Still in the plot area, an arrow shows it again where the keyboard left it,
        // without a step.
        s.type("Right");
        QCOMPARE(crosshairOver(before, screenPixels(s.pic())), cross);
    }
}

void TestKeyboardCrosshair::keysLeaveAMouseDragAlone() {
    Stand s;
    s.plot();
    const Picture before = screenPixels(s.pic());
    s.mouse(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton);
    s.mouse(QEvent::MouseMove, {100, 50}, Qt::NoButton);
    const Picture dragged = screenPixels(s.pic());
    s.type("Right 2 End");
    QVERIFY(screenPixels(s.pic()) == dragged);
    QCOMPARE(s.spoken.size(), 0);
    s.mouse(QEvent::MouseButtonRelease, {100, 50}, Qt::LeftButton);
    QVERIFY(screenPixels(s.pic()) == before);
    // Once the button is up, the keys are back.
    s.type("Right");
    QCOMPARE(crosshairOver(before, screenPixels(s.pic())), Centre);
}

void TestKeyboardCrosshair::keysWaitForTheLastButton_data() {
    // Mouse events into the plot area, each "press", "double" (the second press of a
    // double-click) or "release" with "L", "R" or "M"; after them a button is still held.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("last"); // the release that gives the keys back
    QTest::newRow("the left button") << "press L"
                                     << "release L";
    QTest::newRow("the second press of a double-click") << "press L release L double L"
                                                        << "release L";
    QTest::newRow("left held, right pressed and released") << "press L press R release R"
                                                           << "release L";
    QTest::newRow("right held, left pressed and released") << "press R press L release L"
                                                           << "release R";
    QTest::newRow("the middle button alone") << "press M"
                                             << "release M";
}

void TestKeyboardCrosshair::keysWaitForTheLastButton() {
    QFETCH(QString, events);
    QFETCH(QString, last);
    Stand s;
    s.plot();
    const Picture before = screenPixels(s.pic());
    const QPoint at(100, 50);
    auto send = [&](const QString& list) {
        const QStringList words = list.split(' ');
        for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
            const QEvent::Type type = words[i] == "press"    ? QEvent::MouseButtonPress
                                      : words[i] == "double" ? QEvent::MouseButtonDblClick
                                                             : QEvent::MouseButtonRelease;
            const Qt::MouseButton button = words[i + 1] == "L"   ? Qt::LeftButton
                                           : words[i + 1] == "R" ? Qt::RightButton
                                                                 : Qt::MiddleButton;
            s.mouse(type, at, button);
            // With the left button held the mouse's crosshair is shown there.
            s.mouse(QEvent::MouseMove, at, Qt::NoButton);
        }
    };
    send(events);
    const Picture held = screenPixels(s.pic());
    s.type("Right 2 End Home PgUp");
    QVERIFY(!s.keys.shown());
    QVERIFY(screenPixels(s.pic()) == held);
    QCOMPARE(s.spoken.size(), 0);
    send(last);
    QVERIFY(screenPixels(s.pic()) == before);
    // Once the last button is up, the keys are back.
    s.type("Right");
    QCOMPARE(crosshairOver(before, screenPixels(s.pic())), Centre);
}

void TestKeyboardCrosshair::movesAreToldOnlyWhileSomebodyHears() {
    Stand s;
    s.plot();
    bool heard = false;
    s.keys.setSpokenWhen([&heard] { return heard; });
    s.type("Right Right");
    QCOMPARE(s.spoken.size(), 0);
    QCOMPARE(s.readout(), "X: 2.003| Y: 10.343"); // the labels follow all the same
    heard = true;
    s.type("Left");
    QCOMPARE(s.lastSpoken(),
             "X: 1.997 MHz, Y: 10.343 dB; curve 1 4.838, curve 2 4.081, curve 3 3.453");
    heard = false;
    s.type("Left");
    QCOMPARE(s.spoken.size(), 1);
    s.type("Esc"); // the crosshair going away is told whoever listens
    QCOMPARE(s.spoken.size(), 2);
    QCOMPARE(s.lastSpoken(), "");
}

void TestKeyboardCrosshair::spokenTextHasTheUsersSeparator() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Stand s;
    s.plot();
    s.type("Right 2");
    QCOMPARE(s.lastSpoken(), "X: 1,997 MHz, Y: 4,081 dB; curve 1 4,838, curve 2 4,081, curve 3 "
                             "3,453; following curve 2");
    QCOMPARE(s.readout(), "X: 1,997| Y: 4,081");
    // Whole numbers are said without the separator, and shown with it.
    s.type("Home 1");
    QCOMPARE(s.lastSpoken(),
             "X: 0 MHz, Y: 1 dB; curve 1 1, curve 2 0, curve 3 0; following curve 1");
    QCOMPARE(s.readout(), "X: 0,| Y: 1,");
}

void TestKeyboardCrosshair::focusMarkFromTheKeyboardOnly() {
    Stand s;
    s.plot();
    const QImage inner0 = s.widget->grab(s.widget->innerRect()).toImage();
    const QImage framed = s.widget->grab().toImage(); // focused by Tab in the stand
    QVERIFY(s.widget->focusMarkShown());
    s.type("Tab");
    QVERIFY(!s.widget->focusMarkShown());
    const QImage plain = s.widget->grab().toImage();
    QVERIFY(plain != framed);
    // Only the frame differs: the drawing area is the same with and without the mark.
    QCOMPARE(s.widget->grab(s.widget->innerRect()).toImage(), inner0);
    QCOMPARE(framed.copy(QRect(Border, Border, W, H)), plain.copy(QRect(Border, Border, W, H)));
    // Shift+Tab from the next field: marked again.
    s.type("Backtab");
    QVERIFY(s.widget->hasFocus());
    QVERIFY(s.widget->focusMarkShown());
    QCOMPARE(s.widget->grab().toImage(), framed);
    // Focused by a click: no mark.
    s.type("Tab");
    QTest::mouseClick(s.widget, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(s.widget->hasFocus());
    QVERIFY(!s.widget->focusMarkShown());
    QCOMPARE(s.widget->grab().toImage(), plain);
}

std::unique_ptr<QObject> makeKeyboardCrosshairTests() {
    return std::make_unique<TestKeyboardCrosshair>();
}

#include "tst_keyboard_crosshair.moc"
