// The crosshair on a stand-in plot area: real mouse events into a shown SurfaceWidget,
// the readout read from two labels, the crosshair read from the surface's pixels.
#include "app/crosshair_wiring.h"
#include "interact/crosshair.h"
#include "interact/readout_format.h"
#include "pixels.h"
#include "plot/auto_scale.h"
#include "plot/plot_curves.h"
#include "plot/plot_settings.h"
#include "surface/raster_rules.h"
#include "surface/surface_widget.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <bit>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

using namespace telvaro;

namespace {

// Its exact channels matter: the XOR check expects yellow over this colour to give (16, 16, 222),
// so a new background needs a new expected value there.
constexpr Colour Back = Rgb(239, 239, 222);
constexpr Colour Red = Rgb(255, 0, 0);
// Inner pixel p lies at p + 2 in widget coordinates. Mouse events and the paint checks add this
// offset; pixel reads from the surface don't.
constexpr int Border = 2;
// Size of the inner area without the border. The last column is 676 and the last row 260, and
// pixel vectors are indexed as y * W + x.
constexpr int W = 677, H = 261;

// Compares stored positions by bit pattern. QCOMPARE on two floats is fuzzy, which would let a
// slightly changed position pass, and the marker value has to match exactly.
std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// The surface's screen in logical pixels, whatever the device pixel ratio.
std::vector<Colour> screenPixels(const Surface& s) {
    // Row by row from the top left, the order that withCrosshair relies on for its y * W + x
    // index.
    std::vector<Colour> px;
    px.reserve(std::size_t(W) * H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            px.push_back(s.screenPixel(x, y));
        }
    }
    return px;
}

// The dotted style at one device pixel per logical pixel: every other pixel, counted from
// the raster's origin.
bool dot(int along) {
    return along % 2 == 0;
}

// What one crosshair at pixel column cx and row cy does to a picture: the dots of both
// lines XORed with the pen, where the two lines cross twice.
std::vector<Colour> withCrosshair(std::vector<Colour> px, int cx, int cy, Colour pen) {
    // The picture comes by value, so the caller's copy stays as the "before" state. A column or
    // row outside the area drops that line alone: cy = -1 leaves just the vertical line, which the
    // failing-step test uses.
    if (cx >= 0 && cx < W) {
        for (int y = 0; y < H; ++y) {
            if (dot(y)) {
                px[std::size_t(y) * W + cx] ^= pen;
            }
        }
    }
    if (cy >= 0 && cy < H) {
        for (int x = 0; x < W; ++x) {
            if (dot(x)) {
                // With cx and cy both even, the crossing is a dot of both lines, and this second
                // XOR restores its first colour: at (100, 100) the crossing looks untouched. At
                // (333, 77) neither line has a dot at the crossing.
                px[std::size_t(cy) * W + x] ^= pen;
            }
        }
    }
    return px;
}

// A plot area of the window's size with its two readout labels, wired to the handlers as
// the window wires them.
struct Stand {
    // Member order matters: the crosshair is built from the widget's surface and the settings, so
    // both must be declared before it. The labels are children of the widget, which deletes them.
    SurfaceWidget widget{QSize(W, H), Back, Border};
    QLabel* lblXcord = new QLabel(&widget);
    QLabel* lblYcord = new QLabel(&widget);
    PlotSettings settings;
    Crosshair cross{widget.surface(), settings, {}, {}};
    // Buttons down according to press() and release(), and passed along by move(). Tests that call
    // send() directly give their own set and leave this one alone.
    Qt::MouseButtons held;

    Stand() {
        AssignPlotDefaults(settings);
        lblXcord->move(237, 2);
        lblYcord->move(401, 2);
        // The callbacks capture this, so a Stand must stay where it was built. They are set here
        // because the crosshair is constructed with empty ones.
        cross.readout = {[this](const QString& s) { lblXcord->setText(s); },
                         [this](const QString& s) { lblYcord->setText(s); }};
        WireMouseToCrosshair(widget, cross);
        widget.show();
        // Paint events come to an exposed window, and the one-pass tests count them, so setup
        // waits here before any test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }

    Surface& pic() { return widget.surface(); }

    // The three curves in diagram units, as the plot command draws them.
    void plot(bool autoRedraw) {
        // Sets mode and style as well as AutoRedraw, because a crosshair move leaves the pen in
        // XOR mode and dotted, and the random test plots again after such moves.
        pic().SetAutoRedraw(autoRedraw);
        pic().SetDrawMode(DrawMode::CopyPen);
        pic().SetDrawStyle(DrawStyle::Solid);
        pic().SetScaleMode(ScaleMode::Pixels);
        // Read while the scale mode is Pixels, so n is the width in pixels; AutoScale and
        // PlotCurves get the same count over the same x range.
        const std::int32_t n = std::int32_t(pic().ScaleWidth());
        AutoScale(pic(), settings, settings.xMin, settings.xMax, n);
        PlotCurves(pic(), settings, settings.xMin, settings.xMax, n);
    }

    // A mouse event at inner pixel p with an explicit button and set of held buttons.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // Adds the border and half a pixel to hit the pixel's centre: inner (10, 7) becomes (12.5,
        // 9.5) in the widget. Negative or too large points are allowed and stand for a pointer
        // outside.
        const QPointF local(p.x() + Border + 0.5, p.y() + Border + 0.5);
        QMouseEvent e(type, local, widget.mapToGlobal(local), button, buttons, Qt::NoModifier);
        // sendEvent delivers at once, so the handlers have run when this returns and a test can
        // check the result on its next line.
        QApplication::sendEvent(&widget, &e);
    }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        // Updated before sending, since Qt's set of held buttons on a press already includes the
        // button just pressed.
        held |= b;
        send(QEvent::MouseButtonPress, p, b, held);
    }
    void move(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, held); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        // Taken out before sending: on a release, Qt's set no longer holds the button that went
        // up.
        held &= ~Qt::MouseButtons(b);
        send(QEvent::MouseButtonRelease, p, b, held);
    }

    // Both captions in one string, so one comparison covers them. Two empty labels give "|", the
    // state expected after a release.
    QString readout() const { return lblXcord->text() + "|" + lblYcord->text(); }
    // Works from the pixel and the surface's current scale, not from the event. The second caption
    // starts with a space: pixel (10, 7) in twips gives "X: 150.| Y: 105.".
    QString expectedReadout(QPoint p) {
        return "X: " + FormatReadout(float(pic().scaleXFromPixel(p.x()))) +
               "| Y: " + FormatReadout(float(pic().scaleYFromPixel(p.y())));
    }
};

// Snapshot of the surface state that the handlers change, compared as a whole so that one QCOMPARE
// covers all four values.
struct PenState {
    bool autoRedraw;
    Colour foreColor;
    DrawMode mode;
    DrawStyle style;
    bool operator==(const PenState&) const = default;
};

PenState penOf(const Surface& s) {
    return {s.AutoRedraw(), s.ForeColor(), s.DrawMode(), s.DrawStyle()};
}

// QCOMPARE finds this by argument-dependent lookup when it prints a mismatch, so it must stay in
// the namespace of PenState. The returned buffer is allocated by QTest::toString and freed by the
// test library.
char* toString(const PenState& p) {
    return QTest::toString(QString("AutoRedraw %1, ForeColor %2, DrawMode %3, DrawStyle %4")
                               .arg(p.autoRedraw)
                               .arg(p.foreColor, 6, 16, QChar('0'))
                               .arg(int(p.mode))
                               .arg(int(p.style)));
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the rows
// of its namesake. Each test builds its own Stand, so no pen, scale or stored position carries
// over between tests or rows.
class TestCrosshair : public QObject {
    Q_OBJECT
private slots:
    void pressAndReleaseWithoutMoveDrawNothing();
    void dragRestoresEveryPixel();
    void crosshairIsTheXorOfItsDots_data();
    void crosshairIsTheXorOfItsDots();
    void moveToTheSamePlaceLooksTheSame();
    void otherButtonsChangeNothing_data();
    void otherButtonsChangeNothing();
    void readoutFollowsThePointerOutside();
    void readoutInTheCurrentScale_data();
    void readoutInTheCurrentScale();
    void stateAfterEachHandler_data();
    void stateAfterEachHandler();
    void releaseGoesOnAfterAFailingStep_data();
    void releaseGoesOnAfterAFailingStep();
    void strayEventsLeaveNoCrosshairBehind_data();
    void strayEventsLeaveNoCrosshairBehind();
    void randomSequencesLeaveNoCrosshair();
    void aMoveIsPaintedInOnePass();
    void aReleaseIsPaintedInOnePass();
};

// A press fills the readout and stores the "no position" marker but draws no line; the first move
// does that. The release therefore has no crosshair to take away, and an XOR at this point would
// leave one on the screen.
void TestCrosshair::pressAndReleaseWithoutMoveDrawNothing() {
    Stand s;
    s.plot(false);
    const QImage before = s.pic().screen();
    const QPoint at(300, 120);
    s.press(at);
    QCOMPARE(s.readout(), s.expectedReadout(at));
    QCOMPARE(s.pic().screen(), before);
    s.release(at);
    QCOMPARE(s.pic().screen(), before);
    QCOMPARE(s.lblXcord->text(), QString());
    QCOMPARE(s.lblYcord->text(), QString());
}

void TestCrosshair::dragRestoresEveryPixel() {
    Stand s;
    s.plot(true);
    const QImage screen = s.pic().screen(), image = s.pic().persistent();
    s.press({10, 10});
    // Chosen for the edges: a step of one pixel, a step that keeps row 100 so the same horizontal
    // line is removed and drawn again, the last column and row, the first ones, and the middle.
    const QList<QPoint> path{{11, 12}, {200, 100}, {201, 100}, {676, 260}, {0, 0}, {338, 130}};
    for (const QPoint& p : path) {
        s.move(p);
        QCOMPARE(s.readout(), s.expectedReadout(p));
        QVERIFY(s.pic().screen() != screen); // a crosshair is showing
        // The plot was drawn with AutoRedraw on, yet the crosshair must stay out of the persistent
        // image. The press sees to that by turning AutoRedraw off for the drag.
        QCOMPARE(s.pic().persistent(), image);
    }
    s.release({338, 130});
    QCOMPARE(s.pic().screen(), screen);
    QCOMPARE(s.pic().persistent(), image);
}

void TestCrosshair::crosshairIsTheXorOfItsDots_data() {
    QTest::addColumn<bool>("overCurve");
    QTest::newRow("over the background") << false;
    QTest::newRow("over the red curve") << true;
}

void TestCrosshair::crosshairIsTheXorOfItsDots() {
    QFETCH(bool, overCurve);
    Stand s;
    // Both coordinates are odd, so the crossing falls in a gap of both lines and no pixel is XORed
    // twice.
    QPoint at(333, 77);
    QPoint curvePixel(-1, -1);
    if (overCurve) {
        s.plot(false);
        // A red pixel of curve 1 on a dot of the vertical line, the pointer in its column.
        for (int x = 100; x < W && curvePixel.x() < 0; ++x) {
            for (int y = 0; y < H; ++y) {
                // The row must be even: a red pixel in a gap of the dotted line would keep its
                // colour and prove nothing about the XOR.
                if (s.pic().screenPixel(x, y) == Red && dot(y)) {
                    curvePixel = {x, y};
                    break;
                }
            }
        }
        QVERIFY(curvePixel.x() >= 0);
        // Keeps the horizontal line away from the chosen pixel, so that it is XORed once. A curve
        // pixel above row 130 puts the pointer in row 241, any other in row 20.
        at = {curvePixel.x(), curvePixel.y() < H / 2 ? H - 20 : 20};
    }
    const std::vector<Colour> before = screenPixels(s.pic());
    s.press(at);
    // Needed even at the same point, because the press alone shows no crosshair.
    s.move(at);
    const std::vector<Colour> shown = screenPixels(s.pic());
    QVERIFY(shown == withCrosshair(before, at.x(), at.y(), s.settings.cursorColour));
    // The colours the user sees: yellow XOR the background, and yellow XOR red.
    int backRow = 0;
    // Looks down the pointer's column for a dot of the vertical line that lay on plain background,
    // passing over the crossing row. Without curves and with the pointer in row 77, row 0 fits at
    // once.
    while (backRow == at.y() || !dot(backRow) ||
           before[std::size_t(backRow) * W + at.x()] != Back) {
        ++backRow;
    }
    // Channel by channel with yellow (255, 255, 0): 239 ^ 255 = 16 for red and green, 222 ^ 0 =
    // 222 for blue.
    QCOMPARE(shown[std::size_t(backRow) * W + at.x()], Rgb(16, 16, 222));
    if (overCurve) {
        // Red (255, 0, 0) XOR yellow: 255 ^ 255 = 0, 0 ^ 255 = 255, 0 ^ 0 = 0, which is green.
        QCOMPARE(shown[std::size_t(curvePixel.y()) * W + curvePixel.x()], Rgb(0, 255, 0));
    }
    s.release(at);
    QVERIFY(screenPixels(s.pic()) == before);
}

void TestCrosshair::moveToTheSamePlaceLooksTheSame() {
    Stand s;
    s.plot(false);
    const QImage before = s.pic().screen();
    s.press({50, 60});
    s.move({120, 90});
    const QImage once = s.pic().screen();
    QVERIFY(once != before);
    // A repeated move has to remove the old lines and draw them again. XORing just once at an
    // unchanged place would make the crosshair vanish, and the release would then bring it back
    // for good.
    s.move({120, 90});
    QCOMPARE(s.pic().screen(), once);
    s.release({120, 90});
    QCOMPARE(s.pic().screen(), before);
}

void TestCrosshair::otherButtonsChangeNothing_data() {
    // An event with another button, alone or in the middle of a left-button drag.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("duringDrag");
    const int press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease,
              move = QEvent::MouseMove;
    const int l = Qt::LeftButton, r = Qt::RightButton, m = Qt::MiddleButton;
    // The held set follows Qt's rules: a right press during a drag carries left and right, a right
    // release carries left alone. Moves carry no button of their own, so their column is 0.
    for (bool drag : {false, true}) {
        const int left = drag ? l : 0;
        const char* when = drag ? "during a drag" : "alone";
        QTest::addRow("right press %s", when) << press << r << (left | r) << drag;
        QTest::addRow("middle press %s", when) << press << m << (left | m) << drag;
        QTest::addRow("right release %s", when) << release << r << left << drag;
        QTest::addRow("middle release %s", when) << release << m << left << drag;
        QTest::addRow("right move %s", when) << move << 0 << (left | r) << drag;
        QTest::addRow("middle move %s", when) << move << 0 << (left | m) << drag;
        QTest::addRow("right and middle move %s", when) << move << 0 << (left | r | m) << drag;
    }
    // A drag is under way but the event reports no button held. The handlers must go by the
    // event's own set and ignore it.
    QTest::newRow("move with no button") << move << 0 << 0 << true;
}

void TestCrosshair::otherButtonsChangeNothing() {
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(int, held);
    QFETCH(bool, duringDrag);
    Stand s;
    s.plot(false);
    const QImage plotted = s.pic().screen();
    if (duringDrag) {
        s.press({40, 40});
        s.move({150, 70});
    }
    // Taken after the drag has begun, so in those rows the crosshair at (150, 70) is part of what
    // must not change.
    const QImage screen = s.pic().screen(), image = s.pic().persistent();
    const QString readout = s.readout();
    const PenState pen = penOf(s.pic());
    const float lastX = s.settings.cursorLastX, lastY = s.settings.cursorLastY;
    // Sent far from the drag's last point, so a reaction would show in the lines, the readout or
    // the stored position. It goes past s.held, which still has the left button for the release
    // below.
    s.send(QEvent::Type(type), {500, 200}, Qt::MouseButton(button), Qt::MouseButtons(held));
    QCOMPARE(s.pic().screen(), screen);
    QCOMPARE(s.pic().persistent(), image);
    QCOMPARE(s.readout(), readout);
    QCOMPARE(penOf(s.pic()), pen);
    QCOMPARE(bits(s.settings.cursorLastX), bits(lastX));
    QCOMPARE(bits(s.settings.cursorLastY), bits(lastY));
    if (duringDrag) {
        // The left button's release still takes the crosshair away.
        s.release({500, 200});
        QCOMPARE(s.pic().screen(), plotted);
        QCOMPARE(s.readout(), QString("|"));
    }
}

void TestCrosshair::readoutFollowsThePointerOutside() {
    Stand s;
    s.plot(false);
    // The diagram's y axis points up, so ScaleHeight is negative and top is the larger number.
    // That is why a pointer above the area must read more than top, and one below less than
    // bottom.
    const double top = s.pic().ScaleTop(), bottom = s.pic().ScaleTop() + s.pic().ScaleHeight();
    const QImage before = s.pic().screen();
    s.press({20, 20});
    // Above and left of the area, then below and right: both lines fall outside.
    for (const QPoint p : {QPoint(-50, -30), QPoint(800, 400)}) {
        s.move(p);
        QCOMPARE(s.readout(), s.expectedReadout(p));
        const float x = float(s.pic().scaleXFromPixel(p.x()));
        const float y = float(s.pic().scaleYFromPixel(p.y()));
        QVERIFY(p.x() < 0 ? x < s.settings.xMin : x > s.settings.xMax);
        QVERIFY(p.y() < 0 ? y > top : y < bottom);
        // With both lines outside, the screen must equal the bare plot: neither line may be
        // clamped to an edge.
        QCOMPARE(s.pic().screen(), before);
    }
    // An x range of 0 to 4 over 677 pixels gives 800 * 4 / 677 = 4.7267 for column 800, shown with
    // three decimals.
    QCOMPARE(s.readout(), QString("X: 4.727| Y: ") + FormatReadout(s.pic().scaleYFromPixel(400)));
    // Back inside, the crosshair shows again.
    const std::vector<Colour> plotted = screenPixels(s.pic());
    s.move({100, 100});
    QVERIFY(screenPixels(s.pic()) == withCrosshair(plotted, 100, 100, s.settings.cursorColour));
    s.release({100, 100});
    QCOMPARE(s.pic().screen(), before);
}

void TestCrosshair::readoutInTheCurrentScale_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    // These rows expect 15 twips per pixel: column 676 gives 10140 and row 260 gives 3900. Whole
    // numbers keep their trailing point, and positions outside go below zero or past the far edge.
    QTest::newRow("twips, corner") << "twips" << QPoint(0, 0) << "X: 0."
                                   << " Y: 0.";
    QTest::newRow("twips") << "twips" << QPoint(10, 7) << "X: 150."
                           << " Y: 105.";
    QTest::newRow("twips, far corner") << "twips" << QPoint(676, 260) << "X: 10140."
                                       << " Y: 3900.";
    QTest::newRow("twips, outside") << "twips" << QPoint(-3, 300) << "X: -45."
                                    << " Y: 4500.";
    // The scale runs from 0 to 4 across and from 21.5 down to -0.5. Pixel (100, 100) gives 100 * 4
    // / 677 = 0.591 and 21.5 - 100 * 22 / 261 = 13.071. Row 260 is one pixel short of the end,
    // hence -0.416 and not -0.5.
    QTest::newRow("user, corner") << "user" << QPoint(0, 0) << "X: 0."
                                  << " Y: 21.5";
    QTest::newRow("user") << "user" << QPoint(100, 100) << "X: 0.591"
                          << " Y: 13.071";
    QTest::newRow("user, far corner") << "user" << QPoint(676, 260) << "X: 3.994"
                                      << " Y: -0.416";
    QTest::newRow("user, middle") << "user" << QPoint(338, 0) << "X: 1.997"
                                  << " Y: 21.5";
}

void TestCrosshair::readoutInTheCurrentScale() {
    QFETCH(QString, scale);
    QFETCH(QPoint, at);
    Stand s;
    // The twips rows set nothing, as that is the scale a new Stand starts with.
    if (scale == "user") {
        s.pic().Scale(0, 21.5, 4, -0.5);
    }
    s.press(at);
    QTEST(s.lblXcord->text(), "x");
    QTEST(s.lblYcord->text(), "y");
    s.move(at);
    QTEST(s.lblXcord->text(), "x");
    QTEST(s.lblYcord->text(), "y");
    s.release(at);
    QCOMPARE(s.readout(), QString("|"));
}

void TestCrosshair::stateAfterEachHandler_data() {
    // From a preset pen and stored position (5, 7), the events named, then what the plot
    // area holds. "at" is where the pointer is: inner pixel (10, 7), in twips (150, 105).
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("autoRedraw");
    QTest::addColumn<Colour>("foreColor");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("autoRedrawAfter");
    QTest::addColumn<Colour>("foreColorAfter");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<int>("styleAfter");
    QTest::addColumn<QString>("lastAfter");
    const Colour blue = Rgb(0, 0, 255), yellow = Rgb(255, 255, 0);
    // Plain numbers because the columns are int; the test casts them back to DrawMode and
    // DrawStyle. Inside this function dot is a style number and hides the helper of the same name.
    const int copy = 13, xorPen = 7, solid = 0, dot = 2;
    // The press changes AutoRedraw, the colour and the stored position. Mode and style wait for
    // the first move, as the next row shows with a pen that is already XOR and dotted.
    QTest::newRow("down") << "down" << true << blue << copy << solid << false << yellow << copy
                          << solid << "marker";
    QTest::newRow("down keeps the pen's mode and style")
        << "down" << true << blue << xorPen << dot << false << yellow << xorPen << dot << "marker";
    // A move without a press sets mode and style and stores the pointer's position, but leaves
    // AutoRedraw and the colour as they were.
    QTest::newRow("move") << "move" << true << blue << copy << solid << true << blue << xorPen
                          << dot << "at";
    QTest::newRow("move keeps AutoRedraw off")
        << "move" << false << blue << copy << solid << false << blue << xorPen << dot << "at";
    // The release turns AutoRedraw on and sets copy mode and solid style whatever was there
    // before. It leaves the stored position alone, so (5, 7) is still there afterwards; it is the
    // next press that writes the marker.
    QTest::newRow("up") << "up" << false << yellow << xorPen << dot << true << yellow << copy
                        << solid << "preset";
    QTest::newRow("up keeps the colour")
        << "up" << false << blue << copy << solid << true << blue << copy << solid << "preset";
    QTest::newRow("down, up") << "down up" << true << blue << copy << solid << true << yellow
                              << copy << solid << "marker";
    QTest::newRow("down, move") << "down move" << true << blue << copy << solid << false << yellow
                                << xorPen << dot << "at";
    QTest::newRow("down, move, up") << "down move up" << true << blue << copy << solid << true
                                    << yellow << copy << solid << "at";
    // "blue": another procedure sets the pen colour and style by program during the drag.
    QTest::newRow("a move after the pen changed")
        << "down move blue move" << true << blue << copy << solid << false << blue << xorPen << dot
        << "at";
    QTest::newRow("a release after the pen changed")
        << "down move blue up" << true << blue << copy << solid << true << blue << copy << solid
        << "at";
    QTest::newRow("right button") << "right" << true << blue << copy << solid << true << blue
                                  << copy << solid << "preset";
}

void TestCrosshair::stateAfterEachHandler() {
    QFETCH(QString, events);
    QFETCH(bool, autoRedraw);
    QFETCH(Colour, foreColor);
    QFETCH(int, mode);
    QFETCH(int, style);
    QFETCH(QString, lastAfter);
    Stand s;
    Surface& pic = s.pic();
    pic.SetAutoRedraw(autoRedraw);
    pic.SetForeColor(foreColor);
    pic.SetDrawMode(DrawMode(mode));
    pic.SetDrawStyle(DrawStyle(style));
    // Differs from both the marker and the pointer's (150, 105), so the check below can tell a
    // kept position from a rewritten one.
    s.settings.cursorLastX = 5;
    s.settings.cursorLastY = 7;
    const QPoint at(10, 7);
    for (const QString& e : events.split(' ')) {
        // Left-button events whatever came before, as the platform may deliver them.
        if (e == "down") {
            s.send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        } else if (e == "move") {
            s.send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        } else if (e == "up") {
            s.send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        } else if (e == "blue") {
            pic.SetForeColor(Rgb(0, 0, 255));
            pic.SetDrawStyle(DrawStyle::Solid);
        } else if (e == "right") {
            s.press(at, Qt::RightButton);
            s.move(at);
            s.release(at, Qt::RightButton);
        }
    }
    QFETCH(bool, autoRedrawAfter);
    QFETCH(Colour, foreColorAfter);
    QFETCH(int, modeAfter);
    QFETCH(int, styleAfter);
    QCOMPARE(penOf(pic), (PenState{autoRedrawAfter, foreColorAfter, DrawMode(modeAfter),
                                   DrawStyle(styleAfter)}));
    // The pointer's position is in twips because nothing here changes the scale: 10 * 15 = 150 and
    // 7 * 15 = 105.
    const float x = lastAfter == "marker" ? NoPosition : lastAfter == "at" ? 150.f : 5.f;
    const float y = lastAfter == "marker" ? NoPosition : lastAfter == "at" ? 105.f : 7.f;
    QCOMPARE(bits(s.settings.cursorLastX), bits(x));
    QCOMPARE(bits(s.settings.cursorLastY), bits(y));
}

// A release has several steps: empty two captions, remove two lines, reset the pen. The rows make
// one or two of them throw, and the others must still be carried out.
void TestCrosshair::releaseGoesOnAfterAFailingStep_data() {
    QTest::addColumn<bool>("xThrows");
    QTest::addColumn<bool>("yThrows");
    QTest::addColumn<bool>("firstLineThrows");
    QTest::newRow("X caption fails") << true << false << false;
    QTest::newRow("Y caption fails") << false << true << false;
    QTest::newRow("both captions fail") << true << true << false;
    QTest::newRow("the vertical line fails") << false << false << true;
}

void TestCrosshair::releaseGoesOnAfterAFailingStep() {
    QFETCH(bool, xThrows);
    QFETCH(bool, yThrows);
    QFETCH(bool, firstLineThrows);
    Stand s;
    s.plot(false);
    const std::vector<Colour> before = screenPixels(s.pic());
    const QPoint at(250, 111);
    s.press(at);
    s.move(at);
    const float x = s.settings.cursorLastX, y = s.settings.cursorLastY;
    auto failing = [](QLabel* label, bool fails) {
        // Captures by value, because the callback is stored in the crosshair and runs after this
        // call has ended.
        return [label, fails](const QString& text) {
            if (fails) {
                throw std::runtime_error("caption");
            }
            label->setText(text);
        };
    };
    // Swapped in after the press and the move, so the release is the first handler to meet the
    // throwing callbacks and a full crosshair is on the screen by then.
    s.cross.readout = {failing(s.lblXcord, xThrows), failing(s.lblYcord, yThrows)};
    int lines = 0;
    if (firstLineThrows) {
        // The observer sees each line call, and throwing from the first one stops the vertical
        // line from being erased. It refers to the local counter, so it is removed as soon as the
        // handler returns.
        s.pic().setLineObserver([&](const LineCall&) {
            if (++lines == 1) {
                throw std::runtime_error("line");
            }
        });
    }
    // Called as the platform calls it; nothing may escape.
    picDiagram_MouseUp(s.cross, 1, 0, x, y);
    s.pic().setLineObserver({});
    // The pen must be back to normal in all rows; otherwise later drawing would still go to the
    // screen in XOR mode.
    QCOMPARE(penOf(s.pic()),
             (PenState{true, s.settings.cursorColour, DrawMode::CopyPen, DrawStyle::Solid}));
    QCOMPARE(s.lblXcord->text().isEmpty(), !xThrows);
    QCOMPARE(s.lblYcord->text().isEmpty(), !yThrows);
    // Two calls prove that the failure of the first didn't skip the second. The -1 asks for a
    // picture with the vertical line alone.
    if (firstLineThrows) {
        // The horizontal line was still taken away; the vertical one stays.
        QCOMPARE(lines, 2);
        QVERIFY(screenPixels(s.pic()) ==
                withCrosshair(before, at.x(), -1, s.settings.cursorColour));
    } else {
        QVERIFY(screenPixels(s.pic()) == before);
    }
}

void TestCrosshair::strayEventsLeaveNoCrosshairBehind_data() {
    // Event scripts: d/m/u a left press, move, release at the next point; "cls" and "refresh"
    // replace the screen as the plot and clear commands do; "pen" changes the plot area's
    // pen by program without touching the screen.
    QTest::addColumn<QString>("script");
    QTest::newRow("a second press before the release") << "d m d m u";
    QTest::newRow("a second press and release at once") << "d m d u";
    // Here AutoRedraw is still on from the plot, since no press has turned it off. The persistent
    // image must end up unchanged all the same.
    QTest::newRow("a move without a press") << "m u";
    QTest::newRow("moves without a press after a drag") << "d m u m m u";
    QTest::newRow("a release without a press") << "u";
    // Refresh already wipes the crosshair from the screen. If the next move XORed the old position
    // again, it would draw a stray crosshair there instead of removing one.
    QTest::newRow("refresh in the middle of a drag") << "d m refresh m u";
    QTest::newRow("cls in the middle of a drag") << "d m cls m u";
    QTest::newRow("refresh, then a press") << "d m refresh d m u";
    QTest::newRow("move without a press, refresh, move") << "d m u m refresh m u";
    // Old lines disappear when drawn again with exactly the pen that made them. With another
    // colour, width, style or mode, the second drawing wouldn't cancel the first.
    QTest::newRow("the pen changes during a drag") << "d m pen m u";
    QTest::newRow("the pen changes, then a second press") << "d m pen d m u";
}

void TestCrosshair::strayEventsLeaveNoCrosshairBehind() {
    QFETCH(QString, script);
    Stand s;
    s.plot(true);
    const QImage plotted = s.pic().screen();
    // The checks at the end compare both images with this one picture, so they must be equal at
    // the start.
    QCOMPARE(s.pic().persistent(), plotted);
    int step = 0;
    for (const QString& e : script.split(' ')) {
        // Each word uses up a step, also those that take no position, so consecutive points differ
        // in column and row. The longest script has seven words and ends at (403, 157), still
        // inside the area.
        const QPoint p(37 + 61 * step, 19 + 23 * step);
        ++step;
        if (e == "d") {
            s.send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        } else if (e == "m") {
            s.send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        } else if (e == "u") {
            s.send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        } else if (e == "cls") {
            // In its script this runs during a drag, with AutoRedraw off, so the persistent image
            // keeps the plot and the screen is expected to show it again.
            s.pic().Cls();
        } else if (e == "refresh") {
            s.pic().Refresh();
        } else if (e == "pen") {
            s.pic().SetForeColor(Rgb(0, 0, 255));
            s.pic().SetDrawStyle(DrawStyle::Solid);
            s.pic().SetDrawWidth(3);
            s.pic().SetDrawMode(DrawMode::CopyPen);
        }
    }
    // Nothing drew on the plot but the crosshair, so without it the screen is the plot.
    QCOMPARE(s.pic().persistent(), plotted);
    QCOMPARE(s.pic().screen(), plotted);
}

void TestCrosshair::randomSequencesLeaveNoCrosshair() {
    Stand s;
    Surface& pic = s.pic();
    s.plot(true);
    const QImage plotted = pic.screen();
    // What both images hold once the plot has been wiped. Filling detaches this copy, so plotted
    // keeps its pixels.
    QImage blank = plotted;
    blank.fill(raster::opaque(Back));
    // A fixed seed keeps the runs repeatable; TELVARO_SEED tries others.
    const std::uint32_t seed = qEnvironmentVariableIsSet("TELVARO_SEED")
                                   ? std::uint32_t(qEnvironmentVariableIntValue("TELVARO_SEED"))
                                   : 20261222u;
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, so pick(n) == 0 is true once in n calls on average.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // One position in five may lie up to 20000 pixels away; the rest stay within 20 pixels of the
    // area, -20 to 696 across and -20 to 280 down, so the edges are hit often.
    auto position = [&] {
        if (pick(5) == 0) {
            return QPoint(pick(40001) - 20000, pick(40001) - 20000);
        }
        return QPoint(pick(W + 40) - 20, pick(H + 40) - 20);
    };
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    bool cleared = false; // a Cls with AutoRedraw on wiped the plot from both images
    // All runs share one Stand: the pen and the stored position left by one run are the start of
    // the next, as in a long session.
    for (int run = 0; run < 3000; ++run) {
        QStringList log;
        const int length = 1 + pick(12);
        for (int i = 0; i < length; ++i) {
            const QPoint p = position();
            // Left in three cases of four, otherwise right or middle with equal chance.
            const Qt::MouseButton b = buttons[pick(4) == 0 ? 1 + pick(2) : 0];
            // The held set is random too: presses without releases and moves without presses.
            const Qt::MouseButtons held = Qt::MouseButtons(pick(8));
            // Out of 11, three are presses, four moves and two releases. The last two are mostly
            // screen changes: 9 sets the pen in a third of its cases and otherwise falls through
            // to the clear or refresh below.
            switch (pick(11)) {
            case 0:
            case 1:
            case 2:
                s.send(QEvent::MouseButtonPress, p, b, held | b);
                log << QString("press %1 (%2,%3)").arg(int(b)).arg(p.x()).arg(p.y());
                break;
            case 3:
            case 4:
            case 5:
            case 6:
                s.send(QEvent::MouseMove, p, Qt::NoButton,
                       pick(3) ? Qt::MouseButtons(Qt::LeftButton) : held);
                log << QString("move (%1,%2)").arg(p.x()).arg(p.y());
                break;
            case 7:
            case 8:
                s.send(QEvent::MouseButtonRelease, p, b, held & ~Qt::MouseButtons(b));
                log << QString("release %1 (%2,%3)").arg(int(b)).arg(p.x()).arg(p.y());
                break;
            case 9:
                if (pick(3) == 0) {
                    // Another procedure sets its own pen, as the plot commands do.
                    pic.SetForeColor(Colour(rng()) & 0xffffff);
                    pic.SetDrawStyle(pick(2) ? DrawStyle::Dot : DrawStyle::Solid);
                    pic.SetDrawWidth(std::int16_t(1 + pick(3)));
                    pic.SetDrawMode(pick(2) ? DrawMode::XorPen : DrawMode::CopyPen);
                    log << "pen";
                    break;
                }
                [[fallthrough]];
            default:
                if (pick(2)) {
                    // Must be read before the later release turns AutoRedraw on again. A Cls
                    // during a drag, with AutoRedraw off, leaves the persistent image alone and
                    // doesn't count as clearing the plot.
                    cleared = cleared || pic.AutoRedraw();
                    pic.Cls();
                    log << QString("cls with AutoRedraw %1").arg(pic.AutoRedraw());
                } else {
                    pic.Refresh();
                    log << "refresh";
                }
                break;
            }
        }
        const QPoint p = position();
        // Each run ends with a left release, whatever is held or pressed, because that is the
        // event that must leave a screen without a crosshair.
        s.send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        const QImage& expected = cleared ? blank : plotted;
        if (pic.screen() != expected || pic.persistent() != expected) {
            // The message gives the seed, the run and its events. As state carries over between
            // runs, repeating a failure means starting again from the seed, not just replaying the
            // listed events.
            QFAIL(qPrintable(QString("seed %1, run %2: a crosshair remains after: %3")
                                 .arg(seed)
                                 .arg(run)
                                 .arg(log.join(", "))));
        }
        if (cleared && pick(4) == 0) {
            s.plot(true); // draw the curves again for the runs that follow
            cleared = false;
        }
        QCoreApplication::processEvents(); // let the repaints through now and then
    }
}

void TestCrosshair::aMoveIsPaintedInOnePass() {
    // A move one column and one row on changes the lines and the readouts over them: the
    // plot area is painted once for all of it, not once for the lines and again under the
    // labels.
    test::PaintSpy spy;
    // Declared after the spy, so the widget is destroyed first and its event filter is still alive
    // until then.
    Stand s;
    s.plot(false);
    s.press({410, 120});
    s.move({410, 120});
    // Lets the paints of the setup through before the spy is installed, so that it counts those of
    // the next move alone.
    QCoreApplication::processEvents();
    s.widget.installEventFilter(&spy);
    s.move({411, 121});
    // Waits until the painted region covers both labels, a pixel of the new column 411 and one of
    // the new row 121. The sample points in row 200 and column 600 lie away from the labels, so
    // painting those can't satisfy the check.
    QTRY_VERIFY(spy.painted.intersects(s.lblXcord->geometry()) &&
                spy.painted.intersects(s.lblYcord->geometry()) &&
                spy.painted.contains(QRect(Border + 411, Border + 200, 1, 1)) &&
                spy.painted.contains(QRect(Border + 600, Border + 121, 1, 1)));
    // A second pass still waiting would be delivered here and raise the count to 2; without this
    // the test could stop after the first.
    QCoreApplication::processEvents();
    QCOMPARE(spy.paints, 1);
    s.release({411, 121});
}

void TestCrosshair::aReleaseIsPaintedInOnePass() {
    // The release takes both lines away and empties both readouts: one pass for all of it.
    test::PaintSpy spy;
    Stand s;
    s.plot(false);
    s.press({410, 120});
    s.move({410, 120});
    QCoreApplication::processEvents();
    // Taken before the release empties the labels, so the check covers the places where the text
    // stood.
    const QRect x = s.lblXcord->geometry(), y = s.lblYcord->geometry();
    s.widget.installEventFilter(&spy);
    s.release({410, 120});
    // Samples the old column 410 and row 120, where the lines have to be painted over, besides the
    // two label areas.
    QTRY_VERIFY(spy.painted.intersects(x) && spy.painted.intersects(y) &&
                spy.painted.contains(QRect(Border + 410, Border + 200, 1, 1)) &&
                spy.painted.contains(QRect(Border + 600, Border + 120, 1, 1)));
    QCoreApplication::processEvents();
    QCOMPARE(spy.paints, 1);
}

// The way in for main, which declares this function, so the class itself needs no header. The
// caller owns the object and runs its tests.
std::unique_ptr<QObject> makeCrosshairTests() {
    return std::make_unique<TestCrosshair>();
}

#include "tst_crosshair.moc"
