// The curve heard: the real telvaro binary under Xvfb playing on a sound server of the test's
// own (PulseAudio, or PipeWire with TELVARO_SOUND_SERVER=pipewire), recorded from its null
// sink. The pitch heard is checked against curve 1's values worked out here, mapped from the
// default plot's y scale (220 Hz at its bottom, 880 Hz at its top, linear in the logarithm of
// the frequency); the pan, the length, a stop, the steps' tones, every tone's edges, a stall
// of the program, its end during a sweep and the client library it maps likewise. Without a
// sound server the program goes on as if nothing were.
#include "sound_server.h"
#include "x_session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <cmath>
#include <csignal>
#include <optional>

#include <unistd.h>

using namespace telvaro::e2e;

namespace {

constexpr int InnerW = 677;
// The plot area's drawing area in the window, logical pixels: its place in the layout plus
// its two-pixel frame.
constexpr QPoint InnerAt(80 + 2, 232 + 2);
constexpr QRgb Red = 0xff0000;

// The default plot on a plot area 677 pixels wide: the samples are x = i x step, with the
// step rounded to a 32-bit float, and the y scale runs from the smallest sample to the
// largest (curve 1 at i = 84 and curve 2 at i = 676).
const double Step = double(float(4.0 / InnerW));
constexpr double Top = 21.34234847, Bottom = -0.7400575289;

double curve1(double x) {
    return x * x * std::exp(x * 0.002) + std::cos(x * 6);
}
// The pitch of curve 1's sample in a column.
double pitchOfColumn(double column) {
    const double y = double(float(curve1(Step * column)));
    return 220 * std::pow(4.0, (y - Bottom) / (Top - Bottom));
}
// How far apart two frequencies are, in cents (a quarter tone is 50).
double cents(double a, double b) {
    return std::abs(1200 * std::log2(a / b));
}

constexpr int Ms = SoundRate / 1000;

// The longest run of quiet milliseconds inside a tone, clear of its rise and fall: none of
// them falls below 0.05 when it sounds (any millisecond of the tone measures over 0.1,
// wherever it is panned). Its length in ms, and where it starts.
std::pair<std::int64_t, std::int64_t> longestGap(const Recording& rec, const Stretch& tone) {
    std::int64_t gapAt = -1, gapMs = 0, quiet = 0;
    for (std::int64_t p = tone.begin + 10 * Ms; p + 11 * Ms <= tone.end; p += Ms) {
        if (rmsOf(rec.left, p, p + Ms) + rmsOf(rec.right, p, p + Ms) >= 0.05) {
            quiet = 0;
        } else if (++quiet > gapMs) {
            gapMs = quiet;
            gapAt = p - (quiet - 1) * Ms;
        }
    }
    return {gapMs, gapAt};
}

// The louder channel's magnitude at frame i.
double levelAt(const Recording& r, std::int64_t i) {
    return std::max(std::abs(r.left[std::size_t(i)]), std::abs(r.right[std::size_t(i)]));
}

// A tone's true edges in a recording, from a rough stretch of it: its first and last frame
// above the floor (-54 dB of full scale: below it is only the rounding of 16 bits and the
// ringing of a resampler), its peak, and the peaks of its first and last half millisecond.
struct Edges {
    std::int64_t begin = -1, end = -1;
    double peak = 0, rise = 0, fall = 0;
};
Edges edgesOf(const Recording& r, std::int64_t from, std::int64_t to) {
    constexpr double Floor = 0.002;
    Edges e;
    for (std::int64_t i = from; i < to; ++i) {
        const double v = levelAt(r, i);
        if (v > Floor) {
            if (e.begin < 0) {
                e.begin = i;
            }
            e.end = i + 1;
            e.peak = std::max(e.peak, v);
        }
    }
    for (std::int64_t i = 0; e.begin >= 0 && i < Ms / 2; ++i) {
        e.rise = std::max(e.rise, levelAt(r, e.begin + i));
        e.fall = std::max(e.fall, levelAt(r, e.end - 1 - i));
    }
    return e;
}

} // namespace

class TestSoundEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void spaceSweepsCurve1FromLeftToRight();
    void escapeSilencesAndSpaceGoesOnFromThere();
    void eachStepAlongTheCurveSoundsItsSample();
    void withoutASoundServerTheKeysGoOn();
    void everyToneRisesAndFallsAlone();
    void aStalledProgramLeavesNoGap();
    void closingDuringASweepSilencesAndEndsAtOnce();
    void theClientLibraryComesWithTheFirstToneByItsRuntimeName();
    void aServerThatComesAndGoesIsUsedAtOnce();
    void manySpacesThenEscapeAndAltE();

private:
    bool startWith(const QProcessEnvironment& env);
    // A sound server, its recording, and the program on it with a plot and the focus.
    void startOnASoundServer();
    // Escape, then Space: a sweep from the left edge. The recording's length before it.
    std::int64_t spaceFromTheLeftEdge();
    // Waits until more than `frames` have been recorded since `from`.
    bool recordedPast(std::int64_t from, std::int64_t frames);
    void plotAndFocus();
    QRect inner();
    // Waits until `count` stretches of sound from `from` on have ended; they, or what came.
    std::vector<Stretch> waitForStretches(std::size_t count, std::int64_t from, int timeoutMs);

    std::unique_ptr<XSession> x;
    std::unique_ptr<SoundServer> sound;
    std::unique_ptr<Recording> rec;
    std::unique_ptr<App> app;
};

void TestSoundEndToEnd::init() {
    x = std::make_unique<XSession>(QSize(1280, 1024), false);
    QVERIFY2(x->ok(), "Xvfb did not start");
}

void TestSoundEndToEnd::cleanup() {
    if (app) {
        app->key(QStringLiteral("alt+e"));
        app->waitForExit(5000);
    }
    app.reset();
    rec.reset();
    sound.reset();
    x.reset();
}

bool TestSoundEndToEnd::startWith(const QProcessEnvironment& env) {
    app = std::make_unique<App>(*x, QStringLiteral(TELVARO_BINARY), env);
    return app->waitForWindow();
}

void TestSoundEndToEnd::startOnASoundServer() {
    sound = std::make_unique<SoundServer>();
    QVERIFY2(sound->ok(), qPrintable("the sound server did not start: " + sound->log()));
    rec = std::make_unique<Recording>(*sound);
    QVERIFY2(rec->ok(), "parec did not record");
    QVERIFY(startWith(sound->clientEnvironment(x->environment())));
    plotAndFocus();
}

bool TestSoundEndToEnd::recordedPast(std::int64_t from, std::int64_t frames) {
    return eventually(
        [&] {
            rec->take(5);
            return rec->frames() - from > frames;
        },
        10000, 1);
}

std::int64_t TestSoundEndToEnd::spaceFromTheLeftEdge() {
    // Escape takes the crosshair away again: the sweep starts at the left edge.
    app->key(QStringLiteral("Escape"));
    rec->take(0);
    const std::int64_t before = rec->frames();
    app->key(QStringLiteral("space"));
    return before;
}

QRect TestSoundEndToEnd::inner() {
    return QRect(app->clientRect().topLeft() + InnerAt, QSize(InnerW, 261));
}

void TestSoundEndToEnd::plotAndFocus() {
    app->key(QStringLiteral("alt+o"));
    const QRect inner = this->inner();
    QVERIFY2(eventually([&] { return count(x->screenshot(), inner, Red) > 100; }, 10000),
             "Alt+O did not draw the curves");
    // A click gives the plot area the focus and leaves no crosshair behind; Home then
    // shows it at the left edge. The X server hands both on in order.
    app->mouse({"mousemove", QString::number(inner.center().x()),
                QString::number(inner.center().y()), "click", "1"});
    app->key(QStringLiteral("Home"));
}

std::vector<Stretch> TestSoundEndToEnd::waitForStretches(std::size_t count, std::int64_t from,
                                                         int timeoutMs) {
    std::vector<Stretch> s;
    eventually(
        [&] {
            rec->take(20);
            s = stretchesOfSound(*rec, from);
            return s.size() >= count;
        },
        timeoutMs, 1);
    return s;
}

void TestSoundEndToEnd::spaceSweepsCurve1FromLeftToRight() {
    startOnASoundServer();
    QVERIFY(!QTest::currentTestFailed());
    const std::int64_t before = spaceFromTheLeftEdge();
    const std::vector<Stretch> heard = waitForStretches(1, before, 15000);
    QCOMPARE(heard.size(), std::size_t(1));
    const Stretch sweep = heard.front();
    qInfo("heard %.0f ms after Space was sent", double(sweep.begin - before) * 1000 / SoundRate);
    QVERIFY2(std::abs(sweep.seconds() - 3.0) <= 0.3,
             qPrintable(QString("the sweep lasted %1 s").arg(sweep.seconds())));

    // One unbroken tone: a gap is heard as one; the pitch below would only take it for a
    // wrong note.
    const auto [gapMs, gapAt] = longestGap(*rec, sweep);
    QVERIFY2(gapMs == 0, qPrintable(QString("a gap of %1 ms, %2 s into the sweep; %3")
                                        .arg(gapMs)
                                        .arg(double(gapAt - sweep.begin) / SoundRate, 0, 'f', 3)
                                        .arg(sound->scheduling())));

    // The pitch, in pieces of 30 ms, against curve 1's at the column heard then; the
    // column runs at 677 per 3 s from the sweep's start.
    constexpr int Piece = SoundRate * 30 / 1000;
    const double framesPerColumn = 3.0 * SoundRate / InnerW;
    double worst = 0;
    QString where;
    for (std::int64_t p = sweep.begin + Piece; p + 2 * Piece <= sweep.end; p += Piece) {
        const double heardHz = frequencyOf(*rec, p, p + Piece);
        const double column = double(p + Piece / 2 - sweep.begin) / framesPerColumn;
        const double off = cents(heardHz, pitchOfColumn(column));
        if (off > worst) {
            worst = off;
            where = QString("%1 Hz at column %2, curve 1 there %3 Hz")
                        .arg(heardHz, 0, 'f', 1)
                        .arg(column, 0, 'f', 0)
                        .arg(pitchOfColumn(column), 0, 'f', 1);
        }
    }
    qInfo("sweep: %.3f s, pitch at most %.1f cents off (%s)", sweep.seconds(), worst,
          qPrintable(where));
    QVERIFY2(worst <= 50, qPrintable(QString("%1 cents off: %2").arg(worst, 0, 'f', 0).arg(where)));

    // From the left speaker to the right: the right's share of the level grows tenth by
    // tenth, and the two together are as loud everywhere (equal power: a pan linear in
    // the level would be 3 dB quieter in the middle).
    const std::int64_t tenth = (sweep.end - sweep.begin) / 10;
    double share = -1, firstPower = 0;
    for (int i = 0; i < 10; ++i) {
        const std::int64_t a = sweep.begin + i * tenth, b = a + tenth;
        const double l = rmsOf(rec->left, a, b), r = rmsOf(rec->right, a, b);
        const double now = r / (l + r);
        const double power = l * l + r * r;
        firstPower = i == 0 ? power : firstPower;
        const double dB = 10 * std::log10(power / firstPower);
        QVERIFY2(std::abs(dB) <= 1,
                 qPrintable(QString("tenth %1 is %2 dB from the first").arg(i).arg(dB, 0, 'f', 2)));
        QVERIFY2(now > share,
                 qPrintable(
                     QString("tenth %1: the right has %2, before %3").arg(i).arg(now).arg(share)));
        share = now;
        if (i == 0) {
            QVERIFY2(now < 0.2,
                     qPrintable(QString("the first tenth is not on the left: %1").arg(now)));
        }
    }
    QVERIFY2(share > 0.8, qPrintable(QString("the last tenth is not on the right: %1").arg(share)));
}

void TestSoundEndToEnd::escapeSilencesAndSpaceGoesOnFromThere() {
    startOnASoundServer();
    QVERIFY(!QTest::currentTestFailed());
    const std::int64_t before = spaceFromTheLeftEdge();
    // Once a second of the sweep has been heard, Escape.
    std::int64_t onset = -1;
    QVERIFY2(eventually(
                 [&] {
                     rec->take(5);
                     if (onset < 0) {
                         for (std::int64_t p = before; p + 220 <= rec->frames(); p += 220) {
                             if (rmsOf(rec->left, p, p + 220) > 0.005) {
                                 onset = p;
                                 break;
                             }
                         }
                     }
                     return onset >= 0 && rec->frames() - onset > SoundRate;
                 },
                 10000, 1),
             "the sweep was not heard");
    // Everything recorded by now came before Escape; the stop is counted from here, so
    // the time parec and xdotool take counts against the program, never for it.
    rec->take(0);
    const std::int64_t escape = rec->frames();
    app->key(QStringLiteral("Escape"));
    const std::vector<Stretch> first = waitForStretches(1, before, 5000);
    QCOMPARE(first.size(), std::size_t(1));
    const double late = double(first[0].end - escape) / SoundRate;
    qInfo("silent at most %.1f ms after Escape", late * 1000);
    QVERIFY2(late <= 0.05,
             qPrintable(QString("sound went on %1 ms after Escape").arg(late * 1000)));
    QVERIFY2(first[0].seconds() < 2.5, "the sweep was not stopped");

    // Space again goes on from the column where it stopped, to the right edge.
    const double stoppedAt = first[0].seconds() / 3.0 * InnerW;
    rec->take(0);
    const std::int64_t again = rec->frames();
    app->key(QStringLiteral("space"));
    const std::vector<Stretch> second = waitForStretches(1, again, 15000);
    QCOMPARE(second.size(), std::size_t(1));
    const double rest = 3.0 * (InnerW - stoppedAt) / InnerW;
    QVERIFY2(
        std::abs(second[0].seconds() - rest) <= 0.1 * rest + 0.05,
        qPrintable(QString("the rest lasted %1 s, not %2 s").arg(second[0].seconds()).arg(rest)));
    const std::int64_t piece = SoundRate * 30 / 1000;
    const double startHz = frequencyOf(*rec, second[0].begin + piece / 3, second[0].begin + piece);
    QVERIFY2(cents(startHz, pitchOfColumn(stoppedAt)) <= 50,
             qPrintable(QString("it went on at %1 Hz, curve 1 at column %2 is %3 Hz")
                            .arg(startHz)
                            .arg(stoppedAt)
                            .arg(pitchOfColumn(stoppedAt))));
}

void TestSoundEndToEnd::eachStepAlongTheCurveSoundsItsSample() {
    startOnASoundServer(); // ends with the crosshair at the left edge, following nothing
    QVERIFY(!QTest::currentTestFailed());
    struct Step {
        const char* key;
        int column;
    };
    const Step steps[] = {{"1", 0},     {"shift+Right", 10}, {"shift+Right", 20}, {"Right", 21},
                          {"End", 676}, {"Left", 675},       {"Home", 0}};
    rec->take(0);
    const std::int64_t from = rec->frames();
    std::size_t n = 0;
    for (const Step& s : steps) {
        app->key(QString::fromLatin1(s.key));
        ++n;
        const std::vector<Stretch> tones = waitForStretches(n, from, 5000);
        QVERIFY2(tones.size() == n,
                 qPrintable(QString("%1 tones after %2 steps").arg(tones.size()).arg(n)));
        const Stretch t = tones.back();
        QVERIFY2(t.seconds() >= 0.04 && t.seconds() <= 0.09,
                 qPrintable(QString("%1: a tone of %2 s").arg(s.key).arg(t.seconds())));
        // Unbroken: a gap is heard as one, and the zero crossings where the tone breaks
        // off and comes back would count as a pitch far too high.
        const auto [gapMs, gapAt] = longestGap(*rec, t);
        QVERIFY2(gapMs == 0, qPrintable(QString("%1: a gap of %2 ms, %3 ms into the tone; %4")
                                            .arg(s.key)
                                            .arg(gapMs)
                                            .arg(double(gapAt - t.begin) / Ms)
                                            .arg(sound->scheduling())));
        const std::int64_t edge = SoundRate * 8 / 1000; // clear of its rise and fall
        const double hz = frequencyOf(*rec, t.begin + edge, t.end - edge);
        QVERIFY2(cents(hz, pitchOfColumn(s.column)) <= 50,
                 qPrintable(QString("%1: %2 Hz, curve 1 at column %3 is %4 Hz")
                                .arg(s.key)
                                .arg(hz)
                                .arg(s.column)
                                .arg(pitchOfColumn(s.column))));
    }
}

void TestSoundEndToEnd::withoutASoundServerTheKeysGoOn() {
    QTemporaryDir dir;
    QVERIFY(startWith(SoundServer::noServerEnvironment(x->environment(), dir.path())));
    plotAndFocus();
    QVERIFY(!QTest::currentTestFailed());
    app->key(QStringLiteral("space 1 Right space"));
    // The crosshair followed curve 1 into column 1 all the same: its readout says so.
    const QRect inner(app->clientRect().topLeft() + InnerAt, QSize(InnerW, 261));
    QImage before = x->screenshot();
    app->key(QStringLiteral("End"));
    QVERIFY2(eventually([&] { return x->screenshot().copy(inner) != before.copy(inner); }),
             "the keys did nothing after Space");
    app->key(QStringLiteral("alt+e"));
    QVERIFY2(app->waitForExit(10000), "the program did not end");
    QCOMPARE(app->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->process().exitCode(), 0);
    app.reset();
}

void TestSoundEndToEnd::everyToneRisesAndFallsAlone() {
    sound = std::make_unique<SoundServer>();
    QVERIFY2(sound->ok(), qPrintable("the sound server did not start: " + sound->log()));
    rec = std::make_unique<Recording>(*sound);
    QVERIFY2(rec->ok(), "parec did not record");
    QVERIFY(startWith(sound->clientEnvironment(x->environment())));
    rec->take(0);
    const std::int64_t from = rec->frames();
    // Before a plot, Space in the plot area sounds "nothing here".
    app->mouse({"mousemove", QString::number(inner().center().x()),
                QString::number(inner().center().y()), "click", "1", "key", "space"});
    std::size_t n = 1;
    QVERIFY2(waitForStretches(n, from, 5000).size() == n, "nothing here was not heard");
    plotAndFocus();
    QVERIFY(!QTest::currentTestFailed());
    // Steps along curve 1, one after the other, and a whole sweep.
    for (const char* keys : {"1", "Right", "shift+Right", "End", "Escape space"}) {
        app->key(QString::fromLatin1(keys));
        ++n;
        QVERIFY2(waitForStretches(n, from, 15000).size() == n,
                 qPrintable(QString("%1 tones heard after %2").arg(n - 1).arg(keys)));
    }
    const std::vector<Stretch> tones = stretchesOfSound(*rec, from);
    // Each tone rises from silence and falls back to it over a few milliseconds, so it
    // never clicks: its first and last half millisecond stay under 0.15 of its peak (a
    // tone cut short ends at a quarter of its peak or more). And nothing of the tone
    // before it comes in the 10 ms before it.
    std::int64_t previousEnd = from;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const std::int64_t to = i + 1 < tones.size() ? tones[i + 1].begin : rec->frames();
        const Edges e = edgesOf(*rec, std::max(previousEnd, tones[i].begin - 10 * Ms),
                                std::min(to, tones[i].end + 10 * Ms));
        qInfo("tone %zu: %.3f s, opens at %.2f and ends at %.2f of its peak, %.1f ms after the "
              "one before",
              i, double(e.end - e.begin) / SoundRate, e.rise / e.peak, e.fall / e.peak,
              double(e.begin - previousEnd) / Ms);
        QVERIFY2(
            e.rise <= 0.15 * e.peak,
            qPrintable(QString("tone %1 opens at %2 of its peak").arg(i).arg(e.rise / e.peak)));
        QVERIFY2(e.fall <= 0.15 * e.peak,
                 qPrintable(QString("tone %1 ends at %2 of its peak").arg(i).arg(e.fall / e.peak)));
        QVERIFY2(i == 0 || e.begin - previousEnd >= 10 * Ms,
                 qPrintable(QString("tone %1 begins %2 ms after the one before")
                                .arg(i)
                                .arg(double(e.begin - previousEnd) / Ms)));
        previousEnd = e.end;
    }
}

void TestSoundEndToEnd::aStalledProgramLeavesNoGap() {
    startOnASoundServer();
    QVERIFY(!QTest::currentTestFailed());
    const std::int64_t before = spaceFromTheLeftEdge();
    QVERIFY(recordedPast(before, SoundRate));
    // The whole program held up for 100 ms, as a busy machine may: what was written ahead
    // carries the tone through.
    const pid_t pid = pid_t(app->process().processId());
    ::kill(pid, SIGSTOP);
    QThread::msleep(100);
    ::kill(pid, SIGCONT);
    std::vector<Stretch> heard;
    QVERIFY2(eventually(
                 [&] {
                     rec->take(20);
                     heard = stretchesOfSound(*rec, before);
                     return !heard.empty() &&
                            heard.back().end - heard.front().begin > std::int64_t(2.7 * SoundRate);
                 },
                 15000, 1),
             "the sweep did not end");
    QCOMPARE(heard.size(), std::size_t(1));
    const auto [gapMs, gapAt] = longestGap(*rec, heard.front());
    QVERIFY2(gapMs == 0, qPrintable(QString("a gap of %1 ms, %2 s into the sweep; %3")
                                        .arg(gapMs)
                                        .arg(double(gapAt - heard.front().begin) / SoundRate)
                                        .arg(sound->scheduling())));
}

void TestSoundEndToEnd::closingDuringASweepSilencesAndEndsAtOnce() {
    startOnASoundServer();
    QVERIFY(!QTest::currentTestFailed());
    const std::int64_t before = spaceFromTheLeftEdge();
    QVERIFY(recordedPast(before, SoundRate / 2));
    rec->take(0);
    const std::int64_t closed = rec->frames();
    QElapsedTimer t;
    t.start();
    app->key(QStringLiteral("alt+e"));
    QVERIFY2(app->waitForExit(5000), "the program did not end");
    const qint64 ended = t.elapsed();
    QCOMPARE(app->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->process().exitCode(), 0);
    app.reset();
    qInfo("ended %lld ms after Alt+E was sent", ended);
    QVERIFY2(ended < 1000, qPrintable(QString("the program took %1 ms to end").arg(ended)));
    const std::vector<Stretch> heard = waitForStretches(1, before, 5000);
    QCOMPARE(heard.size(), std::size_t(1));
    const double late = double(heard[0].end - closed) / SoundRate;
    QVERIFY2(late <= 0.05, qPrintable(QString("sound went on %1 ms after Alt+E").arg(late * 1000)));
}

void TestSoundEndToEnd::theClientLibraryComesWithTheFirstToneByItsRuntimeName() {
    if (::geteuid() != 0) {
        QSKIP("hiding the development files takes a mount namespace of root's");
    }
    // What a user's machine has: libpulse0's libraries under their sonames, none of the
    // unversioned names libpulse-dev adds. The program runs on an overlay of the library
    // folder where those are whited out, in a mount namespace of its own.
    QTemporaryDir dir;
    const QString lib = QStringLiteral(TELVARO_MULTIARCH_LIBDIR);
    QFile wrapper(dir.filePath("without-dev-files"));
    QVERIFY(wrapper.open(QIODevice::WriteOnly));
    wrapper.write(QStringLiteral(R"(#!/bin/sh
set -e
layer=%1
mount -t tmpfs layer "$layer"
mkdir "$layer/upper" "$layer/work"
for name in libpulse.so libpulse-simple.so libpulse-mainloop-glib.so; do
  mknod "$layer/upper/$name" c 0 0
done
mount -t overlay overlay -o "lowerdir=%2,upperdir=$layer/upper,workdir=$layer/work" %2
test ! -e %2/libpulse-simple.so
test -e %2/libpulse-simple.so.0
exec "$@"
)")
                      .arg(dir.filePath("layer"), lib)
                      .toUtf8());
    wrapper.close();
    QVERIFY(QDir().mkpath(dir.filePath("layer")));
    QFile::setPermissions(wrapper.fileName(), QFile::ReadOwner | QFile::ExeOwner);
    QFile launcher(dir.filePath("telvaro"));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write(QStringLiteral("#!/bin/sh\nexec unshare --mount --propagation private %1 %2\n")
                       .arg(wrapper.fileName(), QStringLiteral(TELVARO_BINARY))
                       .toUtf8());
    launcher.close();
    QFile::setPermissions(launcher.fileName(), QFile::ReadOwner | QFile::ExeOwner);

    sound = std::make_unique<SoundServer>();
    QVERIFY2(sound->ok(), qPrintable("the sound server did not start: " + sound->log()));
    rec = std::make_unique<Recording>(*sound);
    QVERIFY2(rec->ok(), "parec did not record");
    app =
        std::make_unique<App>(*x, launcher.fileName(), sound->clientEnvironment(x->environment()));
    QVERIFY2(app->waitForWindow(), qPrintable(app->process().readAll()));
    plotAndFocus();
    QVERIFY(!QTest::currentTestFailed());
    // The launcher's shells gave way to the program itself: the same process.
    const QString maps = QStringLiteral("/proc/%1/maps").arg(app->process().processId());
    const auto mapped = [&] {
        QFile f(maps);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    QVERIFY2(mapped().contains("libQt6Widgets"), "not the program's own maps");
    // Started, plotted and stepped on, it has not loaded the client library.
    QVERIFY2(!mapped().contains("libpulse"), "the sound server's library loaded with no tone");
    const std::int64_t before = spaceFromTheLeftEdge();
    QVERIFY2(waitForStretches(1, before, 15000).size() == 1,
             "no sweep heard without the development files");
    QVERIFY(mapped().contains(QStringLiteral("/libpulse-simple.so.0")));
}

void TestSoundEndToEnd::aServerThatComesAndGoesIsUsedAtOnce() {
    // The server's address is known to the program, but nothing answers there yet.
    sound = std::make_unique<SoundServer>();
    QVERIFY2(sound->ok(), qPrintable("the sound server did not start: " + sound->log()));
    sound->kill();
    QVERIFY(startWith(sound->clientEnvironment(x->environment())));
    plotAndFocus();
    QVERIFY(!QTest::currentTestFailed());
    // The window shows what a key did, whatever the server does.
    const auto answers = [&](const QString& keys) {
        const QImage before = x->screenshot().copy(inner());
        app->key(keys);
        return eventually([&] { return x->screenshot().copy(inner()) != before; }, 5000, 10);
    };
    // The keys given, then sound on the server as it is now.
    const auto heardAfter = [&](const QString& keys) {
        rec = std::make_unique<Recording>(*sound);
        if (!rec->ok()) {
            return false;
        }
        rec->take(0);
        const std::int64_t from = rec->frames();
        app->key(keys);
        return eventually(
            [&] {
                rec->take(5);
                for (std::int64_t p = from; p + 5 * Ms <= rec->frames(); p += 5 * Ms) {
                    if (rmsOf(rec->left, p, p + 5 * Ms) + rmsOf(rec->right, p, p + 5 * Ms) >
                        0.005) {
                        return true;
                    }
                }
                return false;
            },
            10000, 1);
    };
    QVERIFY2(answers(QStringLiteral("space End")), "no answer to a key without a server");
    // Started after the program: the next Space is heard.
    sound->restart();
    QVERIFY2(sound->ok(), qPrintable(sound->log()));
    QVERIFY2(heardAfter(QStringLiteral("Escape space")), "nothing heard on a server started late");
    // Restarted between two sweeps: the next Space is heard.
    app->key(QStringLiteral("Escape"));
    sound->restart();
    QVERIFY2(sound->ok(), qPrintable(sound->log()));
    QVERIFY2(heardAfter(QStringLiteral("space")), "nothing heard after a restart");
    // Killed during the sweep: the keys go on.
    sound->kill();
    QVERIFY2(answers(QStringLiteral("End")), "no answer to a key once the server was killed");
    // Stopped during a sweep: the keys go on, and the program ends when asked.
    sound->restart();
    QVERIFY2(sound->ok(), qPrintable(sound->log()));
    QVERIFY2(heardAfter(QStringLiteral("Escape space")), "nothing heard after a kill");
    sound->pause();
    QVERIFY2(answers(QStringLiteral("End")), "no answer to a key with the server stopped");
    // Space can only wait for the sound; the key after it does what it does.
    QVERIFY2(answers(QStringLiteral("space Home")),
             "no answer to Space and Home, the server stopped");
    app->key(QStringLiteral("alt+e"));
    QVERIFY2(app->waitForExit(5000), "the program did not end with the server stopped");
    QCOMPARE(app->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->process().exitCode(), 0);
    app.reset();
    sound->resume();
}

void TestSoundEndToEnd::manySpacesThenEscapeAndAltE() {
    startOnASoundServer();
    QVERIFY(!QTest::currentTestFailed());
    rec->take(0);
    const std::int64_t from = rec->frames();
    // 51 Spaces as fast as xdotool sends them (about 12 ms apart): sweeps started and
    // stopped, each in place of the last, and the last one left playing.
    QStringList spaces;
    for (int i = 0; i < 51; ++i) {
        spaces << QStringLiteral("space");
    }
    app->key(spaces.join(' '));
    QVERIFY2(eventually(
                 [&] {
                     rec->take(5);
                     return rec->frames() - from > SoundRate &&
                            rmsOf(rec->left, rec->frames() - SoundRate / 20, rec->frames()) > 0.05;
                 },
                 10000, 1),
             "the last sweep was not heard");
    rec->take(0);
    const std::int64_t escape = rec->frames();
    app->key(QStringLiteral("Escape"));
    // Silent within 50 ms of Escape, and for good: a second on, nothing sounds.
    QVERIFY(eventually(
        [&] {
            rec->take(20);
            return rec->frames() > escape + SoundRate;
        },
        10000, 1));
    const std::vector<Stretch> heard = stretchesOfSound(*rec, from);
    QVERIFY(!heard.empty());
    QVERIFY2(heard.back().end <= escape + SoundRate / 20,
             qPrintable(QString("sound %1 ms after Escape")
                            .arg(double(heard.back().end - escape) * 1000 / SoundRate)));
    app->key(QStringLiteral("alt+e"));
    QVERIFY2(app->waitForExit(5000), "the program did not end");
    QCOMPARE(app->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->process().exitCode(), 0);
    app.reset();
}

QTEST_GUILESS_MAIN(TestSoundEndToEnd)
#include "tst_e2e_sound.moc"
