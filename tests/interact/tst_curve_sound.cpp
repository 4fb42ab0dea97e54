// The curve heard from the plot area's keys on a stand-in window, playing on a sound server
// of the test's own: the sweep's ride, what is told and when, what stops it and where Space
// goes on, the "nothing here" cases, and no sound device at all.
#include "e2e/sound_server.h"
#include "interact/crosshair.h"
#include "interact/curve_sound.h"
#include "interact/keyboard_crosshair.h"
#include "plot/auto_scale.h"
#include "plot/plot_curves.h"
#include "plot/plot_settings.h"
#include "plot/traced_samples.h"
#include "surface/surface_widget.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace telvaro;

namespace {

constexpr Colour Back = Rgb(239, 239, 222);
constexpr int W = 677, H = 261; // the plot area's inner size in pixels

// A field and the plot area, the keyboard crosshair and the sound installed on it as the
// window installs them.
struct Stand {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    SurfaceWidget* widget = new SurfaceWidget(QSize(W, H), Back, 2, &window);
    PlotSettings settings;
    Crosshair cross{widget->surface(), settings, {}, {}};
    KeyboardCrosshair keys{cross};
    CurveSound sound{keys, widget->surface()};
    QSignalSpy spoken{&keys, &KeyboardCrosshair::spokenReadoutChanged};
    QSignalSpy message{&sound, &CurveSound::spokenMessage};
    QSignalSpy ended{&sound.player(), &TonePlayer::ended};
    QSignalSpy noDevice{&sound.player(), &TonePlayer::noDevice};

    Stand() {
        AssignPlotDefaults(settings);
        field->setGeometry(0, 0, 100, 24);
        widget->move(0, 30);
        window.resize(W + 4, H + 34);
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(&keys);
        widget->installEventFilter(&sound);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        widget->setFocus();
        QVERIFY(widget->hasFocus());
    }

    void plot(bool curve1Shown = true) {
        settings.curveShown[1] = curve1Shown ? -1 : 0;
        Surface& pic = widget->surface();
        pic.SetScaleMode(ScaleMode::Pixels);
        AutoScale(pic, settings, settings.xMin, settings.xMax, W);
        PlotCurves(pic, settings, settings.xMin, settings.xMax, W);
        keys.setTracedCurves(TracedBy(settings, W));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(widget, k, m); }
    // The last play asked of the player.
    std::uint64_t lastPlay() const { return sound.player().lastPlay(); }
    // Waits until spy (ended or noDevice) tells of play `id`: its arguments, or an empty
    // list. The player tells of its plays in the order they were asked, so nothing is then
    // still to come of those asked before.
    static QList<QVariant> toldOf(QSignalSpy& spy, std::uint64_t id) {
        QList<QVariant> told;
        const bool came = QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& signal : spy) {
                    if (signal.at(0).toULongLong() == id) {
                        told = signal;
                    }
                }
                return !told.isEmpty();
            },
            5000);
        return came ? told : QList<QVariant>{};
    }
    // Plays from the left edge until the crosshair has ridden past column 60.
    bool sweepUnderWay() {
        key(Qt::Key_Space);
        return QTest::qWaitFor([&] { return keys.shown() && keys.position().x() > 60; }, 5000);
    }
};

} // namespace

class TestCurveSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theSweepRidesAndIsToldOnceAtItsEnd();
    void aStopLeavesTheCrosshairWhereItWasHeard_data();
    void aStopLeavesTheCrosshairWhereItWasHeard();
    void spaceGoesOnWhereTheSweepStopped();
    void nothingHere_data();
    void nothingHere();
    void noSoundDeviceIsToldOnce();

private:
    std::unique_ptr<e2e::SoundServer> server;
};

void TestCurveSound::initTestCase() {
    server = std::make_unique<e2e::SoundServer>();
    QVERIFY2(server->ok(), qPrintable("the sound server did not start: " + server->log()));
    const QProcessEnvironment client = server->clientEnvironment({});
    for (const QString& name : client.keys()) {
        qputenv(name.toLocal8Bit().constData(), client.value(name).toLocal8Bit());
    }
}

void TestCurveSound::theSweepRidesAndIsToldOnceAtItsEnd() {
    Stand s;
    s.plot();
    s.key(Qt::Key_Space);
    QVERIFY(s.sound.sweeping());
    // The crosshair shows the column heard, further right each time it is looked at.
    int column = -1, moves = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (s.keys.shown() && s.keys.position().x() > column) {
                column = s.keys.position().x();
                ++moves;
            }
            return !s.sound.sweeping();
        },
        15000));
    QVERIFY2(moves > 20, qPrintable(QString("the crosshair moved %1 times").arg(moves)));
    QCOMPARE(s.keys.position().x(), W - 1);
    QCOMPARE(s.keys.followedCurve(), 1);
    // Nothing while it played; once, at the end, where it ended: x of the last column is
    // 676 x 4 / 677, and the first of curve 1's samples in it is i = 676, at x =
    // 3.994091500, 16.47253.
    QCOMPARE(s.spoken.count(), 1);
    QCOMPARE(s.spoken.at(0).at(0).toString(),
             QString("X: 3.994 MHz, Y: 16.473 dB; curve 1 16.473, curve 2 21.342, curve 3 15.161; "
                     "following curve 1"));
    QCOMPARE(s.message.count(), 0);
}

void TestCurveSound::aStopLeavesTheCrosshairWhereItWasHeard_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("shownAfter");
    QTest::newRow("Space") << "Space" << true;
    QTest::newRow("Shift") << "Shift" << true;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("a mouse press") << "press" << false;
    QTest::newRow("the focus leaving") << "focus" << false;
}

void TestCurveSound::aStopLeavesTheCrosshairWhereItWasHeard() {
    QFETCH(QString, how);
    QFETCH(bool, shownAfter);
    Stand s;
    s.plot();
    QVERIFY(s.sweepUnderWay());
    const std::uint64_t sweep = s.lastPlay();
    const int told = int(s.spoken.count());
    if (how == "Space") {
        s.key(Qt::Key_Space);
    } else if (how == "Shift") {
        s.key(Qt::Key_Shift);
    } else if (how == "Escape") {
        s.key(Qt::Key_Escape);
    } else if (how == "press") {
        QTest::mousePress(s.widget, Qt::LeftButton, {}, QPoint(300, 100));
        QTest::mouseRelease(s.widget, Qt::LeftButton, {}, QPoint(300, 100));
    } else {
        s.field->setFocus();
    }
    QVERIFY(!s.sound.sweeping());
    QCOMPARE(s.keys.shown(), shownAfter);
    // Told once where it stopped (and, where the crosshair went, that too).
    QVERIFY(s.spoken.count() > told);
    QVERIFY(s.spoken.at(told).at(0).toString().startsWith("X: "));
    const int column = s.keys.position().x();
    // The crosshair stays put: no ride after a stop. Once the ride's timer is still and
    // the tone is told silenced, nothing is left to move it.
    QVERIFY(!s.sound.riding());
    const QList<QVariant> end = Stand::toldOf(s.ended, sweep);
    QVERIFY(!end.isEmpty());
    QCOMPARE(end.at(1).toBool(), false);
    QCOMPARE(s.keys.position().x(), column);
}

void TestCurveSound::spaceGoesOnWhereTheSweepStopped() {
    Stand s;
    s.plot();
    QVERIFY(s.sweepUnderWay());
    s.key(Qt::Key_Escape); // the crosshair goes, where it stopped is kept
    const int stopped = s.keys.position().x();
    s.key(Qt::Key_Space);
    QVERIFY(QTest::qWaitFor([&] { return s.keys.shown(); }, 5000));
    QVERIFY2(s.keys.position().x() >= stopped && s.keys.position().x() < stopped + 40,
             qPrintable(
                 QString("went on at %1, stopped at %2").arg(s.keys.position().x()).arg(stopped)));
    // Played to the end, Space starts again from the left edge.
    QVERIFY(QTest::qWaitFor([&] { return !s.sound.sweeping(); }, 15000));
    QCOMPARE(s.keys.position().x(), W - 1);
    s.key(Qt::Key_Space);
    QVERIFY(QTest::qWaitFor([&] { return s.keys.position().x() < 100; }, 5000));
}

void TestCurveSound::nothingHere_data() {
    QTest::addColumn<int>("plotted"); // 0 nothing, 1 curve 1 hidden, 2 all shown
    QTest::addColumn<QString>("keys");
    QTest::newRow("before a plot") << 0 << "";
    QTest::newRow("curve 1 not drawn, none followed") << 1 << "";
    QTest::newRow("curve 1 not drawn, the crosshair shown") << 1 << "Home";
    QTest::newRow("a mouse button held") << 2 << "press";
}

void TestCurveSound::nothingHere() {
    QFETCH(int, plotted);
    QFETCH(QString, keys);
    Stand s;
    if (plotted > 0) {
        s.plot(plotted == 2);
    }
    if (keys == "Home") {
        s.key(Qt::Key_Home);
    } else if (keys == "press") {
        QTest::mousePress(s.widget, Qt::LeftButton, {}, QPoint(300, 100));
    }
    const bool shown = s.keys.shown();
    const std::uint64_t before = s.lastPlay();
    s.key(Qt::Key_Space);
    QVERIFY(!s.sound.sweeping());
    QCOMPARE(s.keys.shown(), shown);
    if (keys == "press") {
        // Space plays nothing under the mouse: nothing is to come of it.
        QCOMPARE(s.lastPlay(), before);
    } else {
        // The short low tone, heard to its end: nothing more is to come of Space.
        QVERIFY(s.lastPlay() != before);
        const QList<QVariant> end = Stand::toldOf(s.ended, s.lastPlay());
        QVERIFY(!end.isEmpty());
        QCOMPARE(end.at(1).toBool(), true);
    }
    QCOMPARE(s.keys.followedCurve(), 0);
}

void TestCurveSound::noSoundDeviceIsToldOnce() {
    QTemporaryDir dir;
    const QByteArray was = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath("nothing-listens")).toLocal8Bit());
    Stand s;
    s.plot();
    // Steps along a curve: their tones find no device, and their readouts are told
    // instead of it.
    s.key(Qt::Key_1);
    s.key(Qt::Key_Right);
    QVERIFY(!Stand::toldOf(s.noDevice, s.lastPlay()).isEmpty());
    QCOMPARE(s.message.count(), 0);
    QCOMPARE(s.spoken.count(), 2);
    s.key(Qt::Key_Escape);
    s.key(Qt::Key_Space);
    QVERIFY(s.message.wait(5000));
    QCOMPARE(s.message.at(0).at(0).toString(), QString("No sound device"));
    QVERIFY(!s.sound.sweeping());
    // Again: the sweep finds no device, and that is not told again.
    s.key(Qt::Key_Space);
    QVERIFY(!Stand::toldOf(s.noDevice, s.lastPlay()).isEmpty());
    QVERIFY(!s.sound.sweeping());
    QCOMPARE(s.message.count(), 1);
    // Again, and steps along the curve at once (their tones find no device either, but say
    // nothing): not told again, and the keys go on working.
    s.key(Qt::Key_Space);
    s.key(Qt::Key_1);
    s.key(Qt::Key_Right);
    QVERIFY(QTest::qWaitFor([&] { return !s.sound.sweeping(); }, 2000));
    QVERIFY(!Stand::toldOf(s.noDevice, s.lastPlay()).isEmpty());
    QCOMPARE(s.message.count(), 1);
    QVERIFY(s.keys.shown());
    QCOMPARE(s.keys.followedCurve(), 1);
    QCOMPARE(s.keys.position().x(), W / 2 + 2);
    qputenv("PULSE_SERVER", was);
}

std::unique_ptr<QObject> makeCurveSoundTests() {
    return std::make_unique<TestCurveSound>();
}

#include "tst_curve_sound.moc"
