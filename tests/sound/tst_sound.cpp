// The audio graph's figures: the pitch of a value on the plot's y scale, the stereo place
// of a column, a sweep's notes and length; a player with no sound server to play on, and one
// that goes while it plays, on a sound server of the test's own.
#include "e2e/sound_server.h"
#include "plot/auto_scale.h"
#include "plot/plot_curves.h"
#include "plot/plot_settings.h"
#include "plot/traced_samples.h"
#include "sound/audio_graph.h"
#include "sound/tone_player.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace telvaro;
using namespace telvaro::e2e;

namespace {

constexpr Colour Back = 0xffffff;
// The default plot's scale on a plot area 677 pixels wide: the largest value on top, the
// smallest at the bottom.
constexpr double Top = 21.34234847;
constexpr double Bottom = -0.7400575289;

Surface plotScale() {
    Surface pic(677, 261, Back);
    pic.Scale(0, Top, 4, Bottom);
    return pic;
}

// Equal within a thousandth of a hertz.
bool near(double a, double b, double within = 1e-3) {
    return std::abs(a - b) <= within;
}

} // namespace

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void pitchIsLinearInTheLogarithmOfTheFrequency_data();
    void pitchIsLinearInTheLogarithmOfTheFrequency();
    void panRunsFromLeftToRight_data();
    void panRunsFromLeftToRight();
    void aSweepOfTheWholeWidthLastsThreeSeconds_data();
    void aSweepOfTheWholeWidthLastsThreeSeconds();
    void noSoundServerIsToldWithoutHanging();
    void thePlayersEndSilencesItsPlay();
};

void TestSound::pitchIsLinearInTheLogarithmOfTheFrequency_data() {
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("hz");
    const double range = Top - Bottom;
    QTest::newRow("bottom") << Bottom << 220.0;
    QTest::newRow("top") << Top << 880.0;
    QTest::newRow("middle: one octave up") << Bottom + range / 2 << 440.0;
    QTest::newRow("a quarter: half an octave") << Bottom + range / 4 << 311.1269837;
    QTest::newRow("three quarters") << Bottom + 3 * range / 4 << 622.2539674;
    QTest::newRow("curve 1 at x = 0") << 1.0 << 245.3940481;
    QTest::newRow("zero") << 0.0 << 230.4622439;
    QTest::newRow("above the top") << 100.0 << 880.0;
    QTest::newRow("below the bottom") << -100.0 << 220.0;
    QTest::newRow("not a number") << double(NAN) << 220.0;
}

void TestSound::pitchIsLinearInTheLogarithmOfTheFrequency() {
    QFETCH(double, y);
    QFETCH(double, hz);
    const Surface pic = plotScale();
    QVERIFY2(near(PitchOf(pic, y), hz),
             qPrintable(QString("%1 Hz, not %2").arg(PitchOf(pic, y), 0, 'f', 7).arg(hz)));
}

void TestSound::panRunsFromLeftToRight_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("pan");
    QTest::newRow("left edge") << 0 << -1.0;
    QTest::newRow("a quarter") << 169 << -0.5;
    QTest::newRow("middle") << 338 << 0.0;
    QTest::newRow("right edge") << 676 << 1.0;
    QTest::newRow("left of the area") << -5 << -1.0;
    QTest::newRow("right of the area") << 900 << 1.0;
}

void TestSound::panRunsFromLeftToRight() {
    QFETCH(int, column);
    QFETCH(double, pan);
    QVERIFY(near(PanOf(plotScale(), column), pan, 1e-12));
}

void TestSound::aSweepOfTheWholeWidthLastsThreeSeconds_data() {
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("notes");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("firstHz");
    QTest::addColumn<bool>("lastHeard");
    // Curve 1 at x = 0 is 1; curve 2 at x = 0 is 0; curve 1's sample 338 is x =
    // 1.997045750 with the value 4.838363647 (as the 32-bit float drawn). Curves 2 and 3
    // end one sample before the right edge, which still falls in its column.
    QTest::newRow("curve 1, whole width") << 1 << 0 << 677 << 3.0 << 245.3940481 << true;
    QTest::newRow("curve 2, whole width") << 2 << 0 << 677 << 3.0 << 230.4622439 << true;
    QTest::newRow("curve 1, from the middle")
        << 1 << 338 << 339 << 3.0 * 339 / 677 << 312.2583698 << true;
    QTest::newRow("curve 1, from the right edge") << 1 << 676 << 1 << 3.0 / 677 << 0.0 << true;
}

void TestSound::aSweepOfTheWholeWidthLastsThreeSeconds() {
    QFETCH(int, curve);
    QFETCH(int, from);
    QFETCH(int, notes);
    QFETCH(double, seconds);
    QFETCH(double, firstHz);
    QFETCH(bool, lastHeard);
    PlotSettings s;
    AssignPlotDefaults(s);
    Surface pic(677, 261, Back);
    pic.SetScaleMode(ScaleMode::Pixels);
    AutoScale(pic, s, s.xMin, s.xMax, 677);
    PlotCurves(pic, s, s.xMin, s.xMax, 677);
    const Sweep sweep = SweepOf(pic, TracedBy(s, 677), curve, from);
    QCOMPARE(int(sweep.notes.size()), notes);
    QCOMPARE(sweep.firstColumn, from);
    QVERIFY(near(double(sweep.notes.size()) * sweep.secondsPerNote, seconds, 1e-9));
    if (firstHz > 0) {
        QVERIFY2(near(sweep.notes.front().hz, firstHz, 0.01),
                 qPrintable(QString::number(sweep.notes.front().hz, 'f', 7)));
        QVERIFY(near(sweep.notes.front().pan, 2.0 * from / 676 - 1, 1e-12));
    }
    QCOMPARE(sweep.notes.back().hz > 0, lastHeard);
    QVERIFY(near(sweep.notes.back().pan, 1.0, 1e-12));
}

void TestSound::noSoundServerIsToldWithoutHanging() {
    // A server address where nothing listens, and no server started in its place.
    QTemporaryDir dir;
    QFile conf(dir.filePath("client.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("autospawn = no\n");
    conf.close();
    qputenv("PULSE_CLIENTCONFIG", conf.fileName().toLocal8Bit());
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath("none")).toLocal8Bit());
    TonePlayer player;
    QSignalSpy missing(&player, &TonePlayer::noDevice);
    QSignalSpy started(&player, &TonePlayer::started);
    QElapsedTimer t;
    t.start();
    const std::uint64_t id = player.play({Note{440, 0}}, ScrubSeconds, false);
    QVERIFY(t.elapsed() < 100); // play hands over and returns
    QVERIFY(missing.wait(5000));
    QCOMPARE(missing.at(0).at(0).value<std::uint64_t>(), id);
    QCOMPARE(started.count(), 0);
    // And again: each play tries afresh, a server may have come since.
    const std::uint64_t again = player.play({Note{440, 0}}, ScrubSeconds, false);
    QVERIFY(missing.wait(5000));
    QCOMPARE(missing.at(1).at(0).value<std::uint64_t>(), again);
}

void TestSound::thePlayersEndSilencesItsPlay() {
    SoundServer server;
    QVERIFY2(server.ok(), qPrintable(server.log()));
    const QProcessEnvironment client = server.clientEnvironment({});
    for (const QString& name : client.keys()) {
        qputenv(name.toLocal8Bit().constData(), client.value(name).toLocal8Bit());
    }
    Recording rec(server);
    QVERIFY(rec.ok());
    auto player = std::make_unique<TonePlayer>();
    QSignalSpy started(player.get(), &TonePlayer::started);
    rec.take(0);
    const std::int64_t from = rec.frames();
    // Five seconds of 440 Hz; once a quarter of a second of it has been heard, the player
    // goes, as it does with the window.
    player->play({Note{440, 0}}, 5.0, false);
    QVERIFY(started.wait(5000));
    QVERIFY(QTest::qWaitFor(
        [&] {
            rec.take(1);
            return rec.frames() - from > SoundRate / 4 &&
                   rmsOf(rec.left, rec.frames() - SoundRate / 20, rec.frames()) > 0.05;
        },
        5000));
    rec.take(0);
    const std::int64_t gone = rec.frames();
    QElapsedTimer t;
    t.start();
    player.reset();
    const qint64 ms = t.elapsed();
    QVERIFY2(ms < 500, qPrintable(QString("the player took %1 ms to go").arg(ms)));
    // Silent from 50 ms on: the tone is a stretch that has ended there.
    std::vector<Stretch> heard;
    QVERIFY(QTest::qWaitFor(
        [&] {
            rec.take(20);
            heard = stretchesOfSound(rec, from);
            return !heard.empty() || rec.frames() - gone > 2 * SoundRate;
        },
        10000));
    QVERIFY2(!heard.empty(), "the tone went on once the player had gone");
    const double late = double(heard.front().end - gone) * 1000 / SoundRate;
    QVERIFY2(late <= 50, qPrintable(QString("the tone went on %1 ms").arg(late)));
}

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
