// The real telvaro binary under Xvfb, driven by xdotool and checked on screenshots.
#include "grid_figures.h"
#include "layout_figures.h"
#include "on_screen.h"
#include "x_session.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace telvaro;
using namespace telvaro::e2e;

namespace {

constexpr QRgb Grid = 0x505050;
constexpr QRgb Navy = 0x000080, XorOverBackground = 0x1010de;
constexpr QRgb Tint = 0xd3f0fe, Resting = 0xefefde;

QRect plotInner(const QRect& client) {
    const int b = test::PlotBorderPx;
    return onScreen(client, "picDiagram").adjusted(b, b, -b, -b);
}

// Where a rectangle in the window's logical pixels, counted from its client corner, lands
// on a screen that shows each logical pixel as `factor` device pixels.
QRect scaledOnScreen(const QRect& client, const QRect& logical, double factor) {
    return QRect(client.topLeft() + QPoint(int(std::lround(logical.left() * factor)),
                                           int(std::lround(logical.top() * factor))),
                 QSize(int(logical.width() * factor), int(logical.height() * factor)));
}

// The window's client area in its own logical pixels.
const QRect LogicalClient(QPoint(0, 0), QSize(800, 568));

// What the tests must know of each window manager to drive it. What it draws around the
// window (its title bar is as high as its theme's font makes it) is learnt from the desktop
// itself, by frameDrawn().
struct Manner {
    QString wm;
    QPoint grip; // where to take the frame's bottom-right corner, from that corner
    // fluxbox starts a move or a resize at the first motion after the press, not at the
    // press: the drag's first step is left out.
    bool dragsFromTheFirstMotion = false;
    // mutter draws no border, only its title bar, and its frame window reaches past that
    // by the width of its resize handles: as far on the left, the right and the bottom,
    // two pixels less above the title bar.
    bool handlesInItsFrameWindow = false;
};

const Manner ByWindowManager[] = {
    {"", QPoint()},
    {"openbox", QPoint(-1, -1)},
    {"mutter", QPoint(4, 4), false, true},
    {"xfwm4", QPoint(-1, -1)},
    {"kwin_x11", QPoint(4, 4)},
    {"fluxbox", QPoint(-1, -1), true},
};

const Manner* mannerOf(const QString& wm) {
    for (const Manner& m : ByWindowManager) {
        if (m.wm == wm) {
            return &m;
        }
    }
    return nullptr;
}

// The frame a window manager drew around the window (left, top, right, bottom), from the X
// tree: where the client lies in the frame window it was reparented into. What the window
// manager says of its frame (_NET_FRAME_EXTENTS), which the program reads, plays no part.
// None while the window is not framed.
QMargins frameDrawn(const XSession& session, const App& a) {
    const QMargins tree = a.frameInTree();
    if (!mannerOf(session.windowManager())->handlesInItsFrameWindow || tree.isNull()) {
        return tree;
    }
    const int handles = tree.left();
    if (tree.right() != handles || tree.bottom() != handles || tree.top() < handles - 2) {
        qWarning("mutter's frame window is not its title bar with handles around: %d, %d, %d, %d",
                 tree.left(), tree.top(), tree.right(), tree.bottom());
        return tree;
    }
    return QMargins(0, tree.top() - (handles - 2), 0, 0);
}

// Where the placement rule puts the window on a monitor, given the frame: the frame's corner
// and the client area's size. In twips, 15 to the pixel: the client area as created is
// 11880 x 8115, so the outer size as created is that and the frame; on a monitor wider than
// 12000 the window is centred with that size, (monitor - outer) \ 2 on each axis, else put
// at the monitor's corner. The outer size placed is 12000 x 8520, or more where the frame
// would cut into the client area as created; where that covers the whole monitor both ways,
// it is the monitor's width and one pixel less than its height.
struct Placed {
    QPoint corner;
    QSize client;
};

Placed byTheRule(const QRect& monitor, const QMargins& frame) {
    constexpr int Twips = 15;
    auto pixels = [](int twips) { return int(std::lround(twips / double(Twips))); };
    const int frameW = (frame.left() + frame.right()) * Twips;
    const int frameH = (frame.top() + frame.bottom()) * Twips;
    const int createdW = 11880 + frameW, createdH = 8115 + frameH;
    const int screenW = monitor.width() * Twips, screenH = monitor.height() * Twips;
    Placed placed{monitor.topLeft(), {}};
    if (screenW > 12000) { // C++ division truncates toward zero, as \ does
        placed.corner += QPoint(pixels((screenW - createdW) / 2), pixels((screenH - createdH) / 2));
    }
    int outerW = std::max(12000, createdW), outerH = std::max(8520, createdH);
    if (outerW >= screenW && outerH >= screenH) {
        outerW = screenW;
        outerH = screenH - Twips;
    }
    placed.client = QSize(pixels(outerW - frameW), pixels(outerH - frameH));
    return placed;
}

// "the frame's corner at (115, 101), the client area 798 x 543 (frame 1, 20, 1, 5)".
QString describePlacement(const QPoint& corner, const QSize& client, const QMargins& frame) {
    return QStringLiteral("the frame's corner at (%1, %2), the client area %3 x %4 (frame %5, "
                          "%6, %7, %8)")
        .arg(corner.x())
        .arg(corner.y())
        .arg(client.width())
        .arg(client.height())
        .arg(frame.left())
        .arg(frame.top())
        .arg(frame.right())
        .arg(frame.bottom());
}

// Whether the window stands where the rule puts it on that monitor with the frame drawn
// around it now; says where it stands, and where the rule puts it, when not.
bool placedByTheRule(const XSession& session, const App& a, const QRect& monitor,
                     QString* why = nullptr) {
    const QMargins frame = frameDrawn(session, a);
    const QRect client = a.clientRect();
    const QPoint corner = client.topLeft() - QPoint(frame.left(), frame.top());
    const Placed want = byTheRule(monitor, frame);
    if (corner == want.corner && client.size() == want.client) {
        return true;
    }
    if (why) {
        *why = QStringLiteral("%1, where the rule puts %2; the window manager tells a frame of "
                              "%3, %4, %5, %6")
                   .arg(describePlacement(corner, client.size(), frame),
                        describePlacement(want.corner, want.client, frame))
                   .arg(a.frameExtents().left())
                   .arg(a.frameExtents().top())
                   .arg(a.frameExtents().right())
                   .arg(a.frameExtents().bottom());
    }
    return false;
}

// The strip of the window left of the plot area, where the y labels and the title stand.
QRect leftMargin(const QRect& client) {
    const QRect plot = onScreen(client, "picDiagram");
    return QRect(client.left(), plot.top() - 10, plot.left() - client.left() - 1,
                 plot.height() + 20);
}

// Logical pixels of the plot area that show a curve's colour after "Print Plots" on a
// screen of 150 % or 200 %, from the worked plot (scale (0, 21.34234847)-(4,
// -0.7400575289) on 677 x 261 pixels): curve 1 runs level along the bottom row round its
// minimum at column 84, and in column 87 the bottom grid line's dots, counted in device
// pixels, leave it bare at both factors; curve 2 reaches its maximum on the top row coming
// from column 675; curve 3 ends at (3.994091500, 15.16066708), column 676, row 73, between
// the last vertical grid line's dots.
struct CurvePixel {
    QPoint at;
    QRgb colour;
};
constexpr CurvePixel CurvePixels[] = {
    {{87, 260}, 0xff0000}, {{675, 0}, 0x0000ff}, {{676, 73}, 0x00c0c0}};

// The device pixels that logical pixel k covers on a screen at that factor, counted from the
// raster's first device pixel: its edges on the nearest device edges.
int deviceEdge(int k, double factor) {
    return int(std::floor(k * factor + 0.5));
}

// Whether the device pixels of logical pixel p of the plot area, whose raster starts at
// `origin` on the screen, show colour c somewhere.
bool showsAt(const QImage& s, QPoint origin, QPoint p, double factor, QRgb c) {
    for (int y = deviceEdge(p.y(), factor); y < deviceEdge(p.y() + 1, factor); ++y) {
        for (int x = deviceEdge(p.x(), factor); x < deviceEdge(p.x() + 1, factor); ++x) {
            if ((s.pixel(origin + QPoint(x, y)) & 0xffffffu) == c) {
                return true;
            }
        }
    }
    return false;
}

// Every logical pixel of the plot area shows the grid alone, as the drawing rules place it,
// on a screen at a whole factor (each logical pixel a factor x factor block).
bool gridAtItsPlaces(const QImage& s, QPoint origin, int factor, bool bottomTicks) {
    for (int y = 0; y < 261; ++y) {
        for (int x = 0; x < 677; ++x) {
            const QRgb expected = test::gridColourAt(x, y, bottomTicks);
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const QPoint at = origin + factor * QPoint(x, y) + QPoint(dx, dy);
                    if ((s.pixel(at) & 0xffffffu) != expected) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// Each curve shows its colour at a place the worked plot puts it.
bool curvesAtTheirPlaces(const QImage& s, QPoint origin, double factor) {
    return std::all_of(std::begin(CurvePixels), std::end(CurvePixels), [&](const CurvePixel& c) {
        return showsAt(s, origin, c.at, factor, c.colour);
    });
}

// Files written under a private home, configuration, cache, data and working directory.
struct PrivateDirs {
    QTemporaryDir home, config, cache, data, work;

    QProcessEnvironment environment(QProcessEnvironment env) const {
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("XDG_CACHE_HOME", cache.path());
        env.insert("XDG_DATA_HOME", data.path());
        return env;
    }

    // The first file or folder written in any of them, or an empty string.
    QString written() const {
        for (const QTemporaryDir* dir : {&home, &config, &cache, &data, &work}) {
            QDirIterator it(dir->path(),
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            if (it.hasNext()) {
                return it.next();
            }
        }
        return {};
    }
};

// Puts keysyms that the server's keymap lacks onto keycodes that have none, for the rest of
// the session, so that xdotool types them as it types any key. Left to itself, xdotool maps
// such a keysym onto a spare keycode for one keystroke and back again, and a client that
// reads the keymap after the change back sees another key, or none.
bool mapKeysyms(const XSession& x, const QStringList& keysyms) {
    const QString table = x.run(QStringLiteral("xmodmap"), {"-pke"});
    QStringList args;
    for (const QString& line : table.split('\n')) {
        const QStringList parts = line.simplified().split(' ');
        if (args.size() / 2 < keysyms.size() && parts.size() == 3 && parts[0] == "keycode" &&
            parts[2] == "=") {
            args << "-e" << QString("keycode %1 = %2").arg(parts[1], keysyms[args.size() / 2]);
        }
    }
    return args.size() / 2 == keysyms.size() && !x.run(QStringLiteral("xmodmap"), args).isNull();
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theRuleAsWorkedByHand_data();
    void theRuleAsWorkedByHand();
    void placedByTheRuleWithItsFrame();
    void theLayoutIsWholeInsideTheFrame();
    void smallScreensPutTheFrameInTheCorner_data();
    void smallScreensPutTheFrameInTheCorner();
    void centredOnThePrimaryMonitor_data();
    void centredOnThePrimaryMonitor();
    void plotClearAndExit();
    void repeatedPlotsLookLikeOne();
    void crosshairRestoresThePictureAndEnterMovesTheTint();
    void composedCharactersAreFiltered();
    void optionButtonsShowThePanelColours();
    void theWindowStaysWhereTheUserPutsIt();
    void closingThroughTheWindowManager();
    void twiceTheScaleKeepsTheLayoutAndRendersSharpText();
    void fractionalScaleDrawsEvenLines();

private:
    void dragAndCheckRestored(const XSession& session, App& a, const QRect& plot, QPoint from,
                              QPoint to, int shownAtLeast);
    bool shotWhere(const std::function<bool(const QImage&)>& test, int timeoutMs = 8000) {
        return shotWhereOn(*x, test, timeoutMs);
    }
    bool shotWhereOn(const XSession& session, const std::function<bool(const QImage&)>& test,
                     int timeoutMs = 8000);
    std::unique_ptr<App> startScaled(const XSession& session, double factor);
    bool settled(App& a);
    bool framed(const XSession& session, const App& a);
    bool screenSettles(const XSession& session);
    QString fieldText(App& a);

    std::unique_ptr<XSession> x;
    std::unique_ptr<PrivateDirs> dirs; // for the test that checks that nothing is written
    std::unique_ptr<App> app;
    QImage last;
};

void TestEndToEnd::initTestCase() {
    // The screen of the worked placement: 1024 x 768 pixels.
    x = std::make_unique<XSession>(QSize(1024, 768));
    QVERIFY2(x->ok(), qPrintable(windowManagerWanted() ? windowManagerName() + " did not start"
                                                       : QStringLiteral("Xvfb did not start")));
    QVERIFY2(mannerOf(x->windowManager()),
             qPrintable("the tests do not know how to drive " + x->windowManager()));
    qInfo("running %s", x->hasWindowManager() ? qPrintable("under " + x->windowManager())
                                              : "with no window manager");
}

void TestEndToEnd::init() {
    const QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (test.startsWith("theRuleAsWorked")) {
        return; // no program
    }
    if (test.startsWith("twiceTheScale") || test.startsWith("fractionalScale") ||
        test.startsWith("smallScreens") || test.startsWith("centredOnThePrimary")) {
        return; // these start the program their own way
    }
    // One run of the whole flow, plot, clear and exit, shows that the program writes
    // nothing anywhere.
    dirs = test == "plotClearAndExit" ? std::make_unique<PrivateDirs>() : nullptr;
    app = dirs ? std::make_unique<App>(*x, QStringLiteral(TELVARO_BINARY),
                                       dirs->environment(x->environment()), dirs->work.path())
               : std::make_unique<App>(*x, QStringLiteral(TELVARO_BINARY), x->environment());
    QVERIFY2(app->waitForWindow(), "the window Telvaro did not appear");
    QVERIFY(settled(*app));
}

void TestEndToEnd::cleanup() {
    app.reset();
    dirs.reset();
}

bool TestEndToEnd::shotWhereOn(const XSession& session,
                               const std::function<bool(const QImage&)>& test, int timeoutMs) {
    return eventually(
        [&] {
            last = session.screenshot();
            return !last.isNull() && test(last);
        },
        timeoutMs);
}

// The program at a scale factor, on a session of its own, once its window has the size Load
// gives it.
std::unique_ptr<App> TestEndToEnd::startScaled(const XSession& session, double factor) {
    QProcessEnvironment env = session.environment();
    env.insert("QT_SCALE_FACTOR", QString::number(factor));
    auto a = std::make_unique<App>(session, QStringLiteral(TELVARO_BINARY), env);
    if (!a->waitForWindow()) {
        return nullptr;
    }
    return eventually([&] { return sizedAsLoaded(session, *a, factor); }) ? std::move(a) : nullptr;
}

// Load gives the window an outer size of 12000 x 8520 twips (800 x 568 pixels), or more
// where this window manager's frame would cut into the layout; a window manager that tells
// the frame only once it has framed the window has it placed once more then.
bool TestEndToEnd::settled(App& a) {
    const QRect screen(QPoint(0, 0), x->screenSize());
    QString why;
    const bool ok =
        eventually([&] { return framed(*x, a) && placedByTheRule(*x, a, screen, &why); });
    if (!ok) {
        qWarning("the window did not settle where the rule puts it: %s", qPrintable(why));
    }
    return ok;
}

// The text of the field that has the focus, read back the way a user can: selected from
// the keyboard, then pasted from the primary selection. No click: a window manager holds a
// click on a window until it lets it go, and holds no keys, so End could come first and
// the click then put the caret into the middle of the text.
QString TestEndToEnd::fieldText(App& a) {
    a.key(QStringLiteral("End"));
    a.key(QStringLiteral("shift+Home"));
    QString text;
    eventually([&] {
        text = x->run(QStringLiteral("xclip"), {"-o", "-selection", "primary"}, 2000);
        return !text.isNull();
    });
    return text;
}

// Whether a window manager has framed the window: it tells the frame it drew.
bool TestEndToEnd::framed(const XSession& session, const App& a) {
    return !session.hasWindowManager() || !a.frameExtents().isNull();
}

// Whether the screen has stopped changing: two screenshots in a row alike.
bool TestEndToEnd::screenSettles(const XSession& session) {
    return !session.stillScreenshot({}, 15000).isNull();
}

void TestEndToEnd::theRuleAsWorkedByHand_data() {
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QSize>("client");
    // Frames as window managers draw them: openbox's and fluxbox's with a 20-pixel title
    // bar, Xfce's, and a title bar alone of 37 and of 41 pixels.
    const QRect screen(0, 0, 1024, 768);
    QTest::newRow("no frame") << screen << QMargins() << QPoint(116, 113) << QSize(800, 568);
    QTest::newRow("1, 20, 1, 5") << screen << QMargins(1, 20, 1, 5) << QPoint(115, 101)
                                 << QSize(798, 543);
    QTest::newRow("1, 20, 1, 4") << screen << QMargins(1, 20, 1, 4) << QPoint(115, 101)
                                 << QSize(798, 544);
    QTest::newRow("5, 29, 5, 5") << screen << QMargins(5, 29, 5, 5) << QPoint(111, 96)
                                 << QSize(792, 541);
    QTest::newRow("0, 37, 0, 0") << screen << QMargins(0, 37, 0, 0) << QPoint(116, 95)
                                 << QSize(800, 541);
    QTest::newRow("0, 41, 0, 0") << screen << QMargins(0, 41, 0, 0) << QPoint(116, 93)
                                 << QSize(800, 541);
    QTest::newRow("primary on the right") << QRect(1024, 0, 1280, 1024) << QMargins(1, 20, 1, 5)
                                          << QPoint(1267, 229) << QSize(798, 543);
    QTest::newRow("primary on the left, no frame")
        << QRect(0, 0, 1024, 1024) << QMargins() << QPoint(116, 241) << QSize(800, 568);
    QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << QMargins(1, 20, 1, 5) << QPoint(0, 0)
                               << QSize(798, 543);
    QTest::newRow("640 x 480") << QRect(0, 0, 640, 480) << QMargins(1, 20, 1, 5) << QPoint(0, 0)
                               << QSize(638, 454);
    QTest::newRow("640 x 480, no frame")
        << QRect(0, 0, 640, 480) << QMargins() << QPoint(0, 0) << QSize(640, 479);
    QTest::newRow("640 x 480, 5, 29, 5, 5")
        << QRect(0, 0, 640, 480) << QMargins(5, 29, 5, 5) << QPoint(0, 0) << QSize(630, 445);
}

// The rule as the tests write it, against places and sizes worked out by hand.
void TestEndToEnd::theRuleAsWorkedByHand() {
    QFETCH(QRect, monitor);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, corner);
    QFETCH(QSize, client);
    const Placed placed = byTheRule(monitor, frame);
    QCOMPARE(placed.corner, corner);
    QCOMPARE(placed.client, client);
}

void TestEndToEnd::placedByTheRuleWithItsFrame() {
    QVERIFY2(eventually([&] { return framed(*x, *app); }), "the window manager drew no frame");
    QVERIFY2(!x->hasWindowManager() || !frameDrawn(*x, *app).isNull(),
             "the window manager did not reparent the window into a frame");
    QString why;
    QVERIFY2(placedByTheRule(*x, *app, QRect(QPoint(0, 0), x->screenSize()), &why),
             qPrintable(why));
    QVERIFY(!app->netWmState().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")));
}

void TestEndToEnd::theLayoutIsWholeInsideTheFrame() {
    // The client area holds the layout's 792 x 541 pixels, and the x-axis title at the
    // bottom of the layout shows as it does on a bare X server.
    const QRect client = app->clientRect();
    QVERIFY2(client.width() >= 792 && client.height() >= 541, qPrintable(describe(client)));
    XSession bare(QSize(1024, 768), false);
    QVERIFY(bare.ok());
    App reference(bare, QStringLiteral(TELVARO_BINARY), bare.environment());
    QVERIFY(reference.waitForWindow());
    const QRect title = onScreen(QRect(QPoint(0, 0), client.size()), "Label2");
    QVERIFY(!title.isEmpty());
    const QRect there = title.translated(reference.clientRect().topLeft());
    QVERIFY2(shotWhereOn(bare, [&](const QImage& s) { return count(s, there, Navy) > 50; }),
             "no x-axis title on the bare server");
    const QImage expected = last.copy(there);
    const QRect here = title.translated(client.topLeft());
    QVERIFY2(shotWhere([&](const QImage& s) { return s.copy(here) == expected; }),
             "the x-axis title is not shown whole");
}

void TestEndToEnd::smallScreensPutTheFrameInTheCorner_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800 x 600") << QSize(800, 600);
    QTest::newRow("640 x 480") << QSize(640, 480);
}

void TestEndToEnd::smallScreensPutTheFrameInTheCorner() {
    QFETCH(QSize, screen);
    XSession small(SessionSetup{screen, x->windowManager(), {}});
    QVERIFY(small.ok());
    App a(small, QStringLiteral(TELVARO_BINARY), small.environment());
    QVERIFY(a.waitForWindow());
    QVERIFY2(eventually([&] { return framed(small, a); }), "the window manager drew no frame");
    QVERIFY(screenSettles(small));
    const QRect client = a.clientRect();
    QString why;
    QVERIFY2(placedByTheRule(small, a, QRect(QPoint(0, 0), screen), &why), qPrintable(why));
    // Reachable: the frame's corner and the whole client area are on the screen, and the
    // window manager has not maximised it.
    QVERIFY2(QRect(QPoint(0, 0), screen).contains(client), qPrintable(describe(client)));
    const QStringList states = a.netWmState();
    QVERIFY2(!states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")) &&
                 !states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")),
             qPrintable(states.join(' ')));
}

void TestEndToEnd::centredOnThePrimaryMonitor_data() {
    QTest::addColumn<bool>("primaryOnTheRight");
    QTest::newRow("primary on the right") << true;
    QTest::newRow("primary on the left") << false;
}

void TestEndToEnd::centredOnThePrimaryMonitor() {
    QFETCH(bool, primaryOnTheRight);
    const QRect left(0, 0, 1024, 1024), right(1024, 0, 1280, 1024);
    XSession two(SessionSetup{QSize(2304, 1024),
                              x->windowManager(),
                              {{left, !primaryOnTheRight}, {right, primaryOnTheRight}}});
    QVERIFY(two.ok());
    App a(two, QStringLiteral(TELVARO_BINARY), two.environment());
    QVERIFY(a.waitForWindow());
    QVERIFY2(eventually([&] { return framed(two, a); }), "the window manager drew no frame");
    QVERIFY(screenSettles(two));
    QString why;
    QVERIFY2(placedByTheRule(two, a, primaryOnTheRight ? right : left, &why), qPrintable(why));
    const QRect frame = a.clientRect().marginsAdded(frameDrawn(two, a));
    QVERIFY2((primaryOnTheRight ? right : left).contains(frame), qPrintable(describe(frame)));
}

void TestEndToEnd::plotClearAndExit() {
    const QRect client = app->clientRect();
    const QRect plot = plotInner(client);
    QVERIFY2(
        shotWhere([&](const QImage& s) { return gridAtItsPlaces(s, plot.topLeft(), 1, false); }),
        "the grid in the plot area at start-up is not at its places");
    // The keyboard focus starts in the first field, tinted, with or without a window
    // manager to give the window the focus.
    const QRect field0 = onScreen(client, "txtPar(0)");
    QVERIFY2(shotWhere([&](const QImage& s) {
                 return (s.pixel(field0.topLeft() + QPoint(5, field0.height() / 2)) & 0xffffffu) ==
                        Tint;
             }),
             "the first field is not tinted at start-up");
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
                 return curvesAtTheirPlaces(s, plot.topLeft(), 1) &&
                        count(s, leftMargin(client), Navy) > 20;
             }),
             "Alt+O did not draw the curves and the labels");
    // The picture of the README: set TELVARO_SCREENSHOT to a path to write it there.
    if (const QString out = qEnvironmentVariable("TELVARO_SCREENSHOT"); !out.isEmpty()) {
        QVERIFY(last.copy(client).save(out));
    }
    app->key(QStringLiteral("alt+c"));
    QVERIFY2(shotWhere([&](const QImage& s) {
                 // The curves gone, the grid with its bottom ticks, as y grows upward now.
                 return gridAtItsPlaces(s, plot.topLeft(), 1, true) &&
                        count(s, leftMargin(client), Navy) == 0;
             }),
             "Alt+C did not clear the plot back to the grid");

    app->key(QStringLiteral("alt+e"));
    QVERIFY2(app->waitForExit(5000), "Alt+E did not end the program");
    QCOMPARE(app->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->process().exitCode(), 0);
    // It kept no settings and wrote no files: not in its home, its configuration, cache or
    // data folders, nor where it was started.
    const QString written = dirs->written();
    QVERIFY2(written.isEmpty(), qPrintable("written: " + written));
}

void TestEndToEnd::repeatedPlotsLookLikeOne() {
    const QRect client = app->clientRect();
    const QRect plot = plotInner(client);
    app->key(QStringLiteral("alt+o"));
    QVERIFY(shotWhere([&](const QImage& s) {
        return curvesAtTheirPlaces(s, plot.topLeft(), 1) && count(s, leftMargin(client), Navy) > 20;
    }));
    const QImage once = last.copy(client);
    // Each plot prints its labels and title over those of the last one.
    app->key(QStringLiteral("alt+o"));
    QVERIFY2(shotWhere([&](const QImage& s) { return s.copy(client) == once; }, 3000),
             "a second plot changed the window");
    for (int i = 0; i < 8; ++i) {
        app->key(QStringLiteral("alt+o"));
    }
    QVERIFY2(shotWhere([&](const QImage& s) { return s.copy(client) == once; }, 3000),
             "ten plots do not look like one");
}

void TestEndToEnd::crosshairRestoresThePictureAndEnterMovesTheTint() {
    const QRect client = app->clientRect();
    const QRect plot = plotInner(client);
    app->key(QStringLiteral("alt+o"));
    QVERIFY(shotWhere([&](const QImage& s) { return curvesAtTheirPlaces(s, plot.topLeft(), 1); }));
    dragAndCheckRestored(*x, *app, plot, plot.topLeft() + QPoint(150, 120),
                         plot.topLeft() + QPoint(400, 60), 50);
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

void TestEndToEnd::composedCharactersAreFiltered() {
    const QRect client = app->clientRect();
    const QRect field = onScreen(client, "txtPar(2)");
    // Dead keys compose in the program's own input method: e acute and a circumflex are
    // dropped like a typed e acute, and the comma composed from a dead key below a space
    // becomes a point like a typed one. That comma also shows the dead keys arrived. The
    // keys the keymap lacks get keycodes of their own first, so that every keystroke is
    // delivered as it is sent; one that goes missing is a fault.
    QVERIFY2(mapKeysyms(*x, {"dead_acute", "dead_belowcomma", "dead_circumflex", "EuroSign"}),
             "xmodmap could not give the dead keys keycodes");
    app->mouse({"mousemove", QString::number(field.center().x()),
                QString::number(field.center().y()), "click", "1"});
    const QPoint probe = field.topLeft() + QPoint(5, field.height() / 2);
    QVERIFY2(shotWhere([&](const QImage& s) { return (s.pixel(probe) & 0xffffffu) == Tint; }),
             "a click into the third field did not give it the focus");
    KeyWitness witness(*x, app->windowId());
    app->type(QStringLiteral("1"));
    app->key(QStringLiteral("dead_acute e"));
    app->type(QStringLiteral("2"));
    app->key(QStringLiteral("dead_belowcomma space"));
    app->type(QStringLiteral("3"));
    app->key(QStringLiteral("dead_circumflex a"));
    app->key(QStringLiteral("EuroSign"));
    const QString typed = fieldText(*app); // the field has the focus since the click
    if (typed != QLatin1String("12.3")) {
        // Whether the keys went missing before the window or in the program.
        qWarning("the display delivered these presses to the window: %s",
                 qPrintable(witness.heard().join(QLatin1Char(' '))));
    }
    QCOMPARE(typed, QStringLiteral("12.3"));
}

void TestEndToEnd::optionButtonsShowThePanelColours() {
    const QRect client = app->clientRect();
    // The window is on the screen once its first field shows the tint; a compositing window
    // manager may show the desktop behind it for a moment after it is mapped.
    const QPoint field0 = onScreen(client, "txtPar(0)").topLeft() + QPoint(5, 5);
    QVERIFY(shotWhere([&](const QImage& s) { return (s.pixel(field0) & 0xffffffu) == Tint; }));
    // Behind their captions and indicators, the option buttons and the frames that hold
    // them show the panel colour, and nothing else makes up most of their area.
    const char* controls[] = {"fra_FiltType",
                              "Option_LP",
                              "Option_BP",
                              "Option_HP",
                              "Option_BS",
                              "fra_FiltChar",
                              "Option_MaxFlat",
                              "Option_Cheby",
                              "Option_MaxFlatDelay",
                              "Option_Bessel",
                              "Option_RaisedCosine",
                              "fra_FiltParam",
                              "Frame1",
                              "Frame2"};
    for (const char* name : controls) {
        const QRect r = onScreen(client, QString::fromLatin1(name));
        QVERIFY(!r.isEmpty());
        QHash<QRgb, int> histogram;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                ++histogram[last.pixel(x, y) & 0xffffffu];
            }
        }
        const auto most = std::max_element(histogram.begin(), histogram.end());
        QVERIFY2(most.key() == 0xc0c0c0 && most.value() * 2 >= r.width() * r.height(),
                 qPrintable(QString("%1 shows mostly %2 (%3 of %4 pixels)")
                                .arg(name)
                                .arg(most.key(), 6, 16, QLatin1Char('0'))
                                .arg(most.value())
                                .arg(r.width() * r.height())));
    }
}

void TestEndToEnd::theWindowStaysWhereTheUserPutsIt() {
    if (!x->hasWindowManager()) {
        QSKIP("moving, resizing and minimising need a window manager");
    }
    app->key(QStringLiteral("alt+o"));
    QVERIFY(shotWhere([&](const QImage& s) {
        return curvesAtTheirPlaces(s, plotInner(app->clientRect()).topLeft(), 1);
    }));
    // Drag the title bar, then the frame's bottom-right corner, as a user would: with
    // pauses, for the window manager to see a press, then a drag in three steps. It returns
    // how far the window manager moves what it drags.
    const Manner& want = *mannerOf(x->windowManager());
    auto drag = [&](QPoint from, QPoint by) {
        const QPoint first = from + by / 4, half = from + by / 2, to = from + by;
        QStringList steps{"mousemove",
                          QString::number(from.x()),
                          QString::number(from.y()),
                          "sleep",
                          "0.2",
                          "mousedown",
                          "1"};
        for (const QPoint& p : {first, half, to}) {
            steps << "sleep"
                  << "0.2"
                  << "mousemove" << QString::number(p.x()) << QString::number(p.y());
        }
        app->mouse(steps << "sleep"
                         << "0.2"
                         << "mouseup"
                         << "1");
        return want.dragsFromTheFirstMotion ? by - by / 4 : by;
    };
    QVERIFY(screenSettles(*x));
    const QRect frame = app->frameRect();
    const QPoint moved =
        frame.topLeft() + drag(QPoint(frame.left() + 300, frame.top() + 8), QPoint(-60, -40));
    QVERIFY2(eventually([&] { return app->frameRect().topLeft() == moved; }),
             qPrintable("dragging the title bar put the window at " + describe(app->frameRect())));
    // And there it stays: nothing takes it back once the screen has stopped changing.
    QVERIFY(screenSettles(*x));
    QCOMPARE(app->frameRect().topLeft(), moved);
    // How much a corner drag resizes is each window manager's own arithmetic; that it is
    // not undone is the program's part.
    const QRect before = app->frameRect();
    drag(before.bottomRight() + want.grip, QPoint(40, 30));
    auto grown = [&] {
        const QRect now = app->frameRect();
        return now.topLeft() == moved && now.width() > before.width() &&
               now.height() > before.height();
    };
    QVERIFY2(eventually(grown),
             qPrintable("dragging the corner made the window " + describe(app->frameRect())));
    QVERIFY(screenSettles(*x));
    QVERIFY2(grown(), qPrintable("the resize was taken back: " + describe(app->frameRect())));
    const QRect placed = app->clientRect();
    const QRect inner = plotInner(placed);
    QVERIFY(shotWhere([](const QImage&) { return true; }));
    const QImage shown = last.copy(inner);

    app->mouse({"windowminimize", app->windowId()});
    QVERIFY2(eventually([&] {
                 return x->run(QStringLiteral("xprop"), {"-id", app->windowId(), "WM_STATE"})
                     .contains(QLatin1String("Iconic"));
             }),
             "the window did not minimise");
    app->mouse({"windowactivate", app->windowId()});
    QVERIFY2(eventually([&] {
                 return x->run(QStringLiteral("xprop"), {"-id", app->windowId(), "WM_STATE"})
                     .contains(QLatin1String("Normal"));
             }),
             "the window did not come back");
    // A wrong placement would come with the window's return: once the screen has stopped
    // changing, the window is where it was.
    QVERIFY(screenSettles(*x));
    QCOMPARE(app->clientRect(), placed);
    // Restoring exposes the plot area again: it shows its screen as it stood, curves and
    // grid, although neither is in its persistent image.
    QVERIFY2(shotWhere([&](const QImage& s) { return s.copy(inner) == shown; }),
             "the plot area lost what it showed when the window came back");
}

void TestEndToEnd::closingThroughTheWindowManager() {
    if (!x->hasWindowManager()) {
        QSKIP("the close box is the window manager's");
    }
    // The window managers put the close button at the right end of the title bar. They
    // take clicks on it once they have drawn it.
    QVERIFY(screenSettles(*x));
    const QRect frame = app->frameRect();
    const QMargins e = app->frameExtents();
    const QPoint close(frame.right() - e.top() / 2, frame.top() + e.top() / 2);
    app->mouse({"mousemove", QString::number(close.x()), QString::number(close.y()), "click", "1"});
    QVERIFY2(app->waitForExit(5000), "the close box did not end the program");
    QCOMPARE(app->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->process().exitCode(), 0);
}

// A drag in the plot area from one place to another (on the screen): the XOR crosshair
// shows at least that many of its pixels while the button is held, and the release gives
// back every pixel of the plot area as it was before the press.
void TestEndToEnd::dragAndCheckRestored(const XSession& session, App& a, const QRect& plot,
                                        QPoint from, QPoint to, int shownAtLeast) {
    QVERIFY(shotWhereOn(session, [&](const QImage&) { return true; }));
    const QImage before = last.copy(plot);
    // The pointer comes to rest before the press, as a hand's does: a press in the same
    // instant as the move can reach a compositing window manager before the pointer has
    // entered the window for it (mutter then holds back the window's new pixels).
    a.mouse({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
    a.mouse({"mousedown", "1", "mousemove", QString::number(from.x() + 5),
             QString::number(from.y() + 5), "mousemove", QString::number(to.x()),
             QString::number(to.y())});
    QVERIFY2(shotWhereOn(
                 session,
                 [&](const QImage& s) { return count(s, plot, XorOverBackground) > shownAtLeast; }),
             "no XOR crosshair while the left button is held");
    a.mouse({"mouseup", "1"});
    QVERIFY2(shotWhereOn(session, [&](const QImage& s) { return s.copy(plot) == before; }),
             "the plot area differs from before the press after the release");
}

void TestEndToEnd::twiceTheScaleKeepsTheLayoutAndRendersSharpText() {
    XSession big(QSize(2560, 2048));
    QVERIFY(big.ok());
    const std::unique_ptr<App> started = startScaled(big, 2);
    QVERIFY2(started, "the window did not come up at 800 x 568 logical pixels at 200 %");
    App& a = *started;
    const QRect client = a.clientRect();
    const QRect plot = scaledOnScreen(client, plotInner(LogicalClient), 2);
    auto shot = [&](const std::function<bool(const QImage&)>& test) {
        return shotWhereOn(big, test);
    };
    // The first grid, every logical pixel of it a 2 x 2 block of its colour.
    QVERIFY2(shot([&](const QImage& s) { return gridAtItsPlaces(s, plot.topLeft(), 2, false); }),
             "the first grid is not at its places at twice the scale");
    a.key(QStringLiteral("alt+o"));
    // The x labels 1.00 to 4.00 stand centred on the plot area's outer width at i/4, in
    // window pixels 80 + i x 170.25, in a band below its outer bottom edge (row 497), above
    // the fixed axis title (row 516).
    const double labelCentres[] = {250.25, 420.5, 590.75, 761};
    const QRect band = scaledOnScreen(client, QRect(160, 498, 640, 18), 2);
    struct Label {
        QRect ink;
        bool sharp = false; // some 2 x 2 block of its ink is not all one colour
    };
    std::vector<Label> labels;
    QString misplaced;
    auto labelsAtTheirPlaces = [&](const QImage& s) {
        labels.assign(4, {});
        misplaced.clear();
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) {
                if ((s.pixel(x, y) & 0xffffffu) != Navy) {
                    continue;
                }
                const double logicalX = (x - client.left()) / 2.0;
                std::size_t k = 0;
                for (std::size_t i = 1; i < 4; ++i) {
                    if (std::abs(logicalX - labelCentres[i]) <
                        std::abs(logicalX - labelCentres[k])) {
                        k = i;
                    }
                }
                if (std::abs(logicalX - labelCentres[k]) > 16) {
                    misplaced = QString("ink at (%1, %2) belongs to no label").arg(x).arg(y);
                    return false;
                }
                labels[k].ink |= QRect(x, y, 1, 1);
                // Blocks of the logical grid, counted from the client area's corner.
                const QPoint b =
                    client.topLeft() + 2 * QPoint((x - client.left()) / 2, (y - client.top()) / 2);
                const QRgb p = s.pixel(b);
                labels[k].sharp = labels[k].sharp || s.pixel(b + QPoint(1, 0)) != p ||
                                  s.pixel(b + QPoint(0, 1)) != p || s.pixel(b + QPoint(1, 1)) != p;
            }
        }
        for (std::size_t k = 0; k < 4; ++k) {
            const double centre = (labels[k].ink.left() + labels[k].ink.right() + 1) / 2.0;
            if (labels[k].ink.isEmpty() ||
                std::abs((centre - client.left()) / 2 - labelCentres[k]) > 2) {
                misplaced = QString("label %1 is centred at %2, not %3")
                                .arg(k + 1)
                                .arg((centre - client.left()) / 2)
                                .arg(labelCentres[k]);
                return false;
            }
        }
        return true;
    };
    QVERIFY2(shot([&](const QImage& s) {
                 return curvesAtTheirPlaces(s, plot.topLeft(), 2) && labelsAtTheirPlaces(s);
             }),
             qPrintable("Alt+O did not plot at twice the scale: " + misplaced));
    // Pixel-doubled text would be made of uniform 2 x 2 blocks; text rendered at device
    // resolution is not.
    for (std::size_t k = 0; k < 4; ++k) {
        QVERIFY2(labels[k].sharp, qPrintable(QString("label %1 is pixel-doubled").arg(k + 1)));
    }
    // The crosshair restores every device pixel on release.
    dragAndCheckRestored(big, a, plot, plot.topLeft() + QPoint(300, 240),
                         plot.topLeft() + QPoint(800, 120), 100);
    QVERIFY(!QTest::currentTestFailed());
    a.key(QStringLiteral("alt+e"));
    QVERIFY(a.waitForExit(5000));
    QCOMPARE(a.process().exitCode(), 0);
}

// Runs of one colour along a row (or a column) of a picture: (is the colour, length).
std::vector<std::pair<bool, int>> runsOf(const QImage& shot, QRgb colour, QPoint from, QPoint step,
                                         int count) {
    std::vector<std::pair<bool, int>> runs;
    for (int i = 0; i < count; ++i) {
        const QPoint p = from + step * i;
        const bool on = (shot.pixel(p) & 0xffffffu) == colour;
        if (!runs.empty() && runs.back().first == on) {
            ++runs.back().second;
        } else {
            runs.push_back({on, 1});
        }
    }
    return runs;
}

void TestEndToEnd::fractionalScaleDrawsEvenLines() {
    // At 150 % a one-pixel line is two device pixels thick everywhere, and the dotted grid
    // is two on, two off; logical pixels are one or two device pixels wide in turn.
    XSession wide(QSize(1600, 1200));
    QVERIFY(wide.ok());
    const std::unique_ptr<App> started = startScaled(wide, 1.5);
    QVERIFY2(started, "the window did not come up at 800 x 568 logical pixels at 150 %");
    App& a = *started;
    const QRect client = a.clientRect();
    const QRect plot = scaledOnScreen(client, plotInner(LogicalClient), 1.5);
    auto shot = [&](const std::function<bool(const QImage&)>& test) {
        return shotWhereOn(wide, test);
    };
    constexpr QRgb Black = 0x000000;
    // The left ticks, read down a column just inside the left edge: 25 of them, each two
    // device rows thick, the last one on the bottom edge included.
    auto ticksAreEven = [&](const QImage& s) {
        const auto runs =
            runsOf(s, Black, QPoint(plot.left() + 3, plot.top()), QPoint(0, 1), plot.height() + 1);
        int ticks = 0;
        for (const auto& [on, length] : runs) {
            if (on) {
                ++ticks;
                if (length != 2) {
                    return false;
                }
            }
        }
        return ticks == 25;
    };
    // A horizontal and a vertical grid line, read between the lines that cross them.
    auto dotsAreEven = [&](const QImage& s) {
        for (const bool across : {true, false}) {
            QPoint from;
            if (across) { // the row of the first horizontal grid line, a fifth of the way down
                const int x = plot.left() + plot.width() * 3 / 8;
                int y = plot.top() + plot.height() / 5 - 4;
                while (y < plot.top() + plot.height() / 5 + 4 &&
                       count(s, QRect(x, y, 40, 1), Grid) < 10) {
                    ++y;
                }
                from = QPoint(x, y);
            } else { // the column of the first vertical grid line, a quarter of the way across
                const int y = plot.top() + plot.height() * 3 / 10;
                int x = plot.left() + plot.width() / 4 - 4;
                while (x < plot.left() + plot.width() / 4 + 4 &&
                       count(s, QRect(x, y, 1, 40), Grid) < 10) {
                    ++x;
                }
                from = QPoint(x, y);
            }
            const auto runs = runsOf(s, Grid, from, across ? QPoint(1, 0) : QPoint(0, 1), 60);
            if (runs.size() < 20) {
                return false;
            }
            for (std::size_t k = 1; k + 1 < runs.size(); ++k) {
                if (runs[k].second != 2) {
                    return false;
                }
            }
        }
        return true;
    };
    QVERIFY2(shot([&](const QImage& s) { return ticksAreEven(s) && dotsAreEven(s); }),
             "the first grid is not drawn in even lines at 150 %");
    a.key(QStringLiteral("alt+o"));
    QVERIFY2(shot([&](const QImage& s) {
                 return curvesAtTheirPlaces(s, plot.topLeft(), 1.5) && ticksAreEven(s) &&
                        dotsAreEven(s);
             }),
             "the plotted grid is not drawn in even lines at 150 %");
    // The crosshair restores every device pixel on release.
    dragAndCheckRestored(wide, a, plot, plot.topLeft() + QPoint(225, 180),
                         plot.topLeft() + QPoint(600, 90), 100);
    QVERIFY(!QTest::currentTestFailed());
    a.key(QStringLiteral("alt+e"));
    QVERIFY(a.waitForExit(5000));
    QCOMPARE(a.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
