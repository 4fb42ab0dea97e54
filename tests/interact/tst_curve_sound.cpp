// The curve heard from the plot area's keys on a stand-in window, playing on a sound server
// of the test's own (PulseAudio, or PipeWire with TELVARO_SOUND_SERVER=pipewire): the
// sweep's ride and its time against the sound recorded, what is told and when, what stops it
// and where Space goes on, the "nothing here" cases, no sound device at all, and a server
// that is killed, stopped, restarted or started late.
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
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace telvaro;
using e2e::Recording;
using e2e::SoundRate;
using e2e::SoundServer;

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
    // The time a key takes the window, in milliseconds.
    qint64 timeOf(Qt::Key k) {
        QElapsedTimer t;
        t.start();
        key(k);
        return t.elapsed();
    }
};

// The first frame, from `from` on, of a 5 ms piece louder than a whisper (-46 dB); -1 when
// there is none yet.
std::int64_t soundFrom(const Recording& r, std::int64_t from) {
    constexpr int Piece = SoundRate / 200;
    for (std::int64_t p = from; p + Piece <= r.frames(); p += Piece) {
        if (e2e::rmsOf(r.left, p, p + Piece) + e2e::rmsOf(r.right, p, p + Piece) > 0.005) {
            return p;
        }
    }
    return -1;
}

// Waits until the recording has sound from `from` on; its first frame, or -1.
std::int64_t waitForSound(Recording& r, std::int64_t from, int timeoutMs = 5000) {
    std::int64_t at = -1;
    const bool came = QTest::qWaitFor(
        [&] {
            r.take(1);
            at = soundFrom(r, from);
            return at >= 0;
        },
        timeoutMs);
    return came ? at : -1;
}

// The player's client plays on `server` while this lasts.
class PlayingOn {
public:
    explicit PlayingOn(const SoundServer& server) : was_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", server.clientEnvironment({}).value("PULSE_SERVER").toLocal8Bit());
    }
    ~PlayingOn() { qputenv("PULSE_SERVER", was_); }

private:
    QByteArray was_;
};

// The column heard `frames` after a sweep from the left edge began: 677 columns in 3 s.
double columnAfter(std::int64_t frames) {
    return double(frames) * W / (3.0 * SoundRate);
}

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
    void aHeldSpaceKeepsTheSweepGoing();
    void spacePlaysTheFollowedCurve_data();
    void spacePlaysTheFollowedCurve();
    void theCrosshairAndItsReadoutKeepTimeWithTheSound();
    void aServerKilledDuringASweepEndsItWhereItWasHeard();
    void aRestartedServerIsUsedByTheNextTone_data();
    void aRestartedServerIsUsedByTheNextTone();
    void aStoppedServerHoldsUpNoKey();
    void noSoundDeviceIsToldAgainOnceTheServerHasGone();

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
    // Its press went elsewhere: the release still takes the crosshair away.
    QTest::newRow("a left release alone") << "release" << false;
    QTest::newRow("the focus leaving") << "focus" << false;
}

void TestCurveSound::aStopLeavesTheCrosshairWhereItWasHeard() {
    QFETCH(QString, how);
    QFETCH(bool, shownAfter);
    Stand s;
    s.plot();
    const QImage plotted = s.widget->surface().screen();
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
    } else if (how == "release") {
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
    if (!shownAfter) {
        QVERIFY(s.widget->surface().screen() == plotted); // no line of it left behind
    }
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

void TestCurveSound::aHeldSpaceKeepsTheSweepGoing() {
    Stand s;
    s.plot();
    QVERIFY(s.sweepUnderWay());
    // The display repeats a held key as presses and releases that say so.
    for (int i = 0; i < 9; ++i) {
        for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
            QKeyEvent repeat(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QApplication::sendEvent(s.widget, &repeat);
        }
    }
    // Neither stopped (that would tell where) nor started again: one sweep, to the end.
    QVERIFY(s.sound.sweeping());
    QCOMPARE(s.spoken.count(), 0);
    QVERIFY(QTest::qWaitFor([&] { return !s.sound.sweeping(); }, 15000));
    QCOMPARE(s.spoken.count(), 1);
    QCOMPARE(s.keys.position().x(), W - 1);
}

void TestCurveSound::spacePlaysTheFollowedCurve_data() {
    QTest::addColumn<Qt::Key>("follow");
    QTest::addColumn<QString>("told");
    // At the right edge (sample 676, x = 3.994091500) curve 2 is 21.34235 and curve 3
    // 15.16130.
    const QString values =
        "X: 3.994 MHz, Y: %1 dB; curve 1 16.473, curve 2 21.342, curve 3 15.161; "
        "following curve %2";
    QTest::newRow("curve 2") << Qt::Key_2 << values.arg("21.342").arg(2);
    QTest::newRow("curve 3") << Qt::Key_3 << values.arg("15.161").arg(3);
}

void TestCurveSound::spacePlaysTheFollowedCurve() {
    QFETCH(Qt::Key, follow);
    QFETCH(QString, told);
    Stand s;
    s.plot();
    s.key(Qt::Key_Home);
    s.key(follow);
    const int before = int(s.spoken.count());
    s.key(Qt::Key_Space);
    QVERIFY(QTest::qWaitFor([&] { return !s.sound.sweeping(); }, 15000));
    QCOMPARE(s.spoken.count(), before + 1);
    QCOMPARE(s.spoken.last().at(0).toString(), told);
}

void TestCurveSound::theCrosshairAndItsReadoutKeepTimeWithTheSound() {
    Recording rec(*server);
    QVERIFY(rec.ok());
    Stand s;
    s.plot();
    rec.take(0);
    const std::int64_t from = rec.frames();
    s.key(Qt::Key_Space);
    // Where the crosshair stands, and how much had been recorded when it stood there.
    struct Seen {
        int column;
        std::int64_t recorded;
    };
    std::vector<Seen> seen;
    std::int64_t recordedWhenTold = -1;
    QVERIFY(QTest::qWaitFor(
        [&] {
            rec.take(0);
            if (s.spoken.count() > 0) {
                recordedWhenTold = rec.frames();
                return true;
            }
            if (s.keys.shown() && (seen.empty() || seen.back().column != s.keys.position().x())) {
                seen.push_back({s.keys.position().x(), rec.frames()});
            }
            return false;
        },
        15000));
    std::vector<e2e::Stretch> heard;
    QVERIFY(QTest::qWaitFor(
        [&] {
            rec.take(20);
            heard = e2e::stretchesOfSound(rec, from);
            return !heard.empty();
        },
        5000));
    const e2e::Stretch sweep = heard.front();
    QVERIFY2(std::abs(sweep.seconds() - 3.0) <= 0.3, qPrintable(QString::number(sweep.seconds())));
    // What the recording has is a little behind the speaker (parec's own latency, 5 ms
    // asked for), so the crosshair may show the column a few later than the one recorded
    // by then; never one that is still to come a tenth of a second on (23 columns), nor
    // one long gone.
    const double ahead = columnAfter(SoundRate / 10);
    double most = -1e9, least = 1e9;
    for (const Seen& at : seen) {
        if (at.recorded > sweep.begin + SoundRate / 10 && at.column < W - 10) {
            const double off = at.column - columnAfter(at.recorded - sweep.begin);
            most = std::max(most, off);
            least = std::min(least, off);
        }
    }
    qInfo("the crosshair %.1f to %.1f columns from the column recorded", least, most);
    QVERIFY2(most < ahead / 2 && least > -ahead / 2,
             qPrintable(QString("the crosshair was %1 to %2 columns off the sound")
                            .arg(least, 0, 'f', 1)
                            .arg(most, 0, 'f', 1)));
    // Its end is told once the sound has ended, not while it still plays.
    const double early = double(sweep.end - recordedWhenTold) * 1000 / SoundRate;
    qInfo("the end told %.1f ms before the recording's", early);
    QVERIFY2(early < 50, qPrintable(QString("the end told %1 ms before it was heard").arg(early)));
}

void TestCurveSound::aServerKilledDuringASweepEndsItWhereItWasHeard() {
    SoundServer own;
    QVERIFY2(own.ok(), qPrintable(own.log()));
    const PlayingOn playing(own);
    Recording rec(own);
    QVERIFY(rec.ok());
    Stand s;
    s.plot();
    rec.take(0);
    const std::int64_t from = rec.frames();
    s.key(Qt::Key_Space);
    const std::int64_t begin = waitForSound(rec, from);
    QVERIFY(begin >= 0);
    QVERIFY(QTest::qWaitFor(
        [&] {
            rec.take(1);
            return rec.frames() - begin > SoundRate;
        },
        5000));
    own.kill();
    QVERIFY(QTest::qWaitFor([&] { return !s.sound.sweeping(); }, 5000));
    // Everything the recorder had before the server went, and the last sound in it.
    for (std::int64_t had = -1; had != rec.frames();) {
        had = rec.frames();
        rec.take(100);
    }
    constexpr int Piece = SoundRate / 200;
    std::int64_t last = begin;
    for (std::int64_t p = begin; p + Piece <= rec.frames(); p += Piece) {
        if (e2e::rmsOf(rec.left, p, p + Piece) + e2e::rmsOf(rec.right, p, p + Piece) > 0.005) {
            last = p + Piece;
        }
    }
    // Told once, where the sound stopped, and then that it went.
    QCOMPARE(s.spoken.count(), 1);
    const double heardTo = columnAfter(last - begin);
    QVERIFY2(std::abs(s.keys.position().x() - heardTo) <= 12,
             qPrintable(QString("the crosshair stopped at %1, the sound at column %2")
                            .arg(s.keys.position().x())
                            .arg(heardTo, 0, 'f', 1)));
    QVERIFY(s.spoken.at(0).at(0).toString().startsWith("X: "));
    QVERIFY(QTest::qWaitFor([&] { return s.message.count() > 0; }, 2000));
    QCOMPARE(s.message.count(), 1);
    QCOMPARE(s.message.at(0).at(0).toString(), QString("Sound device lost"));
    // The next Space finds none.
    s.key(Qt::Key_Space);
    QVERIFY(QTest::qWaitFor([&] { return s.message.count() > 1; }, 5000));
    QCOMPARE(s.message.at(1).at(0).toString(), QString("No sound device"));
    QVERIFY(!s.sound.sweeping());
}

void TestCurveSound::aRestartedServerIsUsedByTheNextTone_data() {
    QTest::addColumn<bool>("sweep"); // else a step's tone
    QTest::newRow("Space") << true;
    QTest::newRow("a step along the curve") << false;
}

void TestCurveSound::aRestartedServerIsUsedByTheNextTone() {
    QFETCH(bool, sweep);
    SoundServer own;
    QVERIFY2(own.ok(), qPrintable(own.log()));
    const PlayingOn playing(own);
    Stand s;
    s.plot();
    {
        Recording rec(own);
        QVERIFY(rec.ok());
        // Heard once on the server as it was.
        s.key(sweep ? Qt::Key_Space : Qt::Key_1);
        QVERIFY(waitForSound(rec, 0) >= 0);
        s.key(Qt::Key_Escape);
    }
    own.restart();
    QVERIFY2(own.ok(), qPrintable(own.log()));
    Recording rec(own);
    QVERIFY(rec.ok());
    rec.take(0);
    const std::int64_t from = rec.frames();
    s.key(sweep ? Qt::Key_Space : Qt::Key_1); // the first tone since the restart
    QVERIFY2(waitForSound(rec, from) >= 0, "the tone after the restart was not heard");
    QCOMPARE(s.sound.sweeping(), sweep);
    QCOMPARE(s.message.count(), 0);
}

void TestCurveSound::aStoppedServerHoldsUpNoKey() {
    SoundServer own;
    QVERIFY2(own.ok(), qPrintable(own.log()));
    const PlayingOn playing(own);
    Stand s;
    s.plot();
    QVERIFY(s.sweepUnderWay());
    own.pause();
    // Whatever the player's thread now waits on, the window answers every key at once.
    const Qt::Key keys[] = {Qt::Key_Escape, Qt::Key_Space, Qt::Key_Space, Qt::Key_1,
                            Qt::Key_Right,  Qt::Key_Right, Qt::Key_Space, Qt::Key_Space};
    for (const Qt::Key k : keys) {
        const qint64 ms = s.timeOf(k);
        QVERIFY2(ms < 50, qPrintable(QString("a key took %1 ms").arg(ms)));
    }
    QVERIFY(!s.sound.sweeping());
    QCOMPARE(s.keys.followedCurve(), 1);
    const int x = s.keys.position().x();
    QVERIFY(s.timeOf(Qt::Key_Right) < 50);
    QCOMPARE(s.keys.position().x(), x + 1);
    // Going on again, it plays the next Space.
    own.resume();
    Recording rec(own);
    QVERIFY(rec.ok());
    rec.take(0);
    const std::int64_t from = rec.frames();
    s.key(Qt::Key_Space);
    QVERIFY2(waitForSound(rec, from) >= 0, "nothing heard once the server went on");
}

void TestCurveSound::noSoundDeviceIsToldAgainOnceTheServerHasGone() {
    SoundServer own;
    QVERIFY2(own.ok(), qPrintable(own.log()));
    own.kill(); // its address is known, nothing answers there yet
    const PlayingOn playing(own);
    Stand s;
    s.plot();
    s.key(Qt::Key_Space);
    QVERIFY(QTest::qWaitFor([&] { return s.message.count() == 1; }, 5000));
    QCOMPARE(s.message.at(0).at(0).toString(), QString("No sound device"));
    // A server started after the program: the next Space is heard on it.
    own.restart();
    QVERIFY2(own.ok(), qPrintable(own.log()));
    {
        Recording rec(own);
        QVERIFY(rec.ok());
        rec.take(0);
        const std::int64_t from = rec.frames();
        s.key(Qt::Key_Space);
        QVERIFY(waitForSound(rec, from) >= 0);
        s.key(Qt::Key_Escape);
    }
    // Gone again after a tone was heard: told again.
    own.kill();
    s.key(Qt::Key_Space);
    QVERIFY(QTest::qWaitFor([&] { return s.message.count() == 2; }, 5000));
    QCOMPARE(s.message.at(1).at(0).toString(), QString("No sound device"));
}

std::unique_ptr<QObject> makeCurveSoundTests() {
    return std::make_unique<TestCurveSound>();
}

#include "tst_curve_sound.moc"
