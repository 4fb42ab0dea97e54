// Where the window goes when a window manager tells its frame before the window is shown,
// only once it is shown, or never, and when the window manager that named itself on the
// root has gone. A stand-in (fake_wm) answers the frame request and nothing else, so the
// window stands exactly where the program put it.
#include "x_session.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace telvaro::e2e;

namespace {

// Starts the stand-in with those arguments on the session's display; whether it is
// announced on the root.
bool startStandIn(QProcess& wm, const XSession& x, const QStringList& arguments) {
    wm.setProcessEnvironment(x.environment());
    wm.start(QStringLiteral(TELVARO_FAKE_WM), arguments);
    return wm.waitForReadyRead(5000) && wm.readLine().trimmed() == "ready";
}

} // namespace

class TestFrames : public QObject {
    Q_OBJECT
private slots:
    void placedWithWhatTheWindowManagerTells_data();
    void placedWithWhatTheWindowManagerTells();
    void answeredAtOnceIsPlacedOnceEveryTime_data();
    void answeredAtOnceIsPlacedOnceEveryTime();
};

void TestFrames::placedWithWhatTheWindowManagerTells_data() {
    QTest::addColumn<QStringList>("windowManager"); // fake_wm's arguments
    QTest::addColumn<QRect>("client");              // on a screen of 1024 x 768
    // A frame of 2, 4, 24 and 6 pixels (left, right, top, bottom), told in
    // _NET_FRAME_EXTENTS's order. The client area as created is 792 x 541; with this frame
    // the outer size is 800 x 571 (798 would be narrower than 800; 571 is higher than 568),
    // its corner at ((1024 - 798) / 2, (768 - 571) / 2) = (113, 98), and the client area
    // inside it at (115, 122), 794 x 541.
    const QStringList frame{"2", "4", "24", "6"};
    QTest::newRow("answered before the window is shown")
        << (QStringList{"answer"} + frame) << QRect(115, 122, 794, 541);
    QTest::newRow("answered once the window is on the screen")
        << (QStringList{"answer-when-mapped"} + frame) << QRect(115, 122, 794, 541);
    // Never told the frame, the window is centred as if it had none and keeps its size as
    // created: (1024 - 792) / 2 = 116, (768 - 541) / 2 = 113.
    QTest::newRow("never answered") << QStringList{"silent"} << QRect(116, 113, 792, 541);
    // With no window manager there is no frame: the client area is the whole 800 x 568,
    // at ((1024 - 792) / 2, (768 - 541) / 2).
    QTest::newRow("a window manager that has gone")
        << QStringList{"gone"} << QRect(116, 113, 800, 568);
}

void TestFrames::placedWithWhatTheWindowManagerTells() {
    QFETCH(QStringList, windowManager);
    QFETCH(QRect, client);
    XSession x(QSize(1024, 768), false);
    QVERIFY(x.ok());
    QProcess wm;
    QVERIFY2(startStandIn(wm, x, windowManager), "the stand-in window manager did not start");
    App app(x, QStringLiteral(TELVARO_BINARY), x.environment());
    QVERIFY2(app.waitForWindow(), "the window did not appear");
    QVERIFY2(eventually([&] { return app.clientRect() == client; }),
             qPrintable("the client area is " + describe(app.clientRect())));
    // Placed once: once the screen has stopped changing, it is still there.
    QVERIFY(!x.stillScreenshot().isNull());
    QCOMPARE(app.clientRect(), client);
    wm.kill();
    wm.waitForFinished(2000);
}

// A window manager that answers the frame request at once has told the frame before the
// window is shown, every time: the window is mapped where it belongs and never moved. A
// request left waiting in the program's output buffer went out only with the next round
// trip to the display: the program's own read of the frame, too early for the answer,
// where nothing else came first (no session bus, so no accessibility bridge asking the
// display for its bus), and the window was then shown without its frame and moved; under
// openbox, slower to answer, in 3 to 5 of 8 starts even with a bus.
void TestFrames::answeredAtOnceIsPlacedOnceEveryTime_data() {
    QTest::addColumn<bool>("bus");
    QTest::newRow("with a session bus") << true;
    QTest::newRow("with none") << false;
}

void TestFrames::answeredAtOnceIsPlacedOnceEveryTime() {
    QFETCH(bool, bus);
    constexpr int Starts = 8;
    XSession x(QSize(1024, 768), false);
    QVERIFY(x.ok());
    QProcess wm;
    QVERIFY2(startStandIn(wm, x, {"answer", "2", "4", "24", "6"}),
             "the stand-in window manager did not start");
    QProcessEnvironment env = x.environment();
    QTemporaryDir noBus;
    if (!bus) {
        // An address where nothing listens: with no address at all D-Bus would start a
        // bus of its own for the display.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   "unix:path=" + noBus.filePath(QStringLiteral("bus")));
    }
    // The program at a lower priority than the stand-in and the display: on a loaded
    // machine the answer must still come before the program has built its controls and
    // reads the frame, which takes it tens of milliseconds once the request has gone out;
    // what is tested is when the request leaves, not how the machine shares its time. A
    // request that waits in the program's buffer leaves with that read, however slowly the
    // program runs.
    QTemporaryDir lowered;
    QVERIFY(lowered.isValid());
    const QString niced = lowered.filePath(QStringLiteral("telvaro"));
    QFile script(niced);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec nice -n 10 '" TELVARO_BINARY "'\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    QStringList moved;
    for (int start = 1; start <= Starts; ++start) {
        QString id;
        {
            App app(x, niced, env);
            QVERIFY2(app.waitForWindow(), qPrintable(QString("start %1: no window").arg(start)));
            id = app.windowId();
            // As in the first row above: the frame of 2, 4, 24 and 6 pixels.
            QVERIFY2(eventually([&] { return app.clientRect() == QRect(115, 122, 794, 541); }),
                     qPrintable(QString("start %1: the client area is %2")
                                    .arg(start)
                                    .arg(describe(app.clientRect()))));
        } // the program ends, and the stand-in hears its window go after all else of it
        QStringList told;
        const QString gone = "gone " + id;
        while (!told.contains(gone)) {
            if (!wm.canReadLine() && !wm.waitForReadyRead(5000)) {
                QFAIL(qPrintable(QString("start %1: the stand-in did not see the window go; it "
                                         "saw: %2")
                                     .arg(start)
                                     .arg(told.join("; "))));
            }
            while (wm.canReadLine()) {
                told << QString::fromLatin1(wm.readLine().trimmed());
            }
        }
        const QStringList own = told.filter(QRegularExpression("^\\w+ " + id + "( |$)"));
        if (own != QStringList{"mapped " + id + " 115 122 794 541", gone}) {
            moved << QString("start %1: %2").arg(start).arg(own.join("; "));
        }
    }
    QVERIFY2(moved.isEmpty(), qPrintable(QString("placed more than once in %1 of %2 starts: %3")
                                             .arg(moved.size())
                                             .arg(Starts)
                                             .arg(moved.join(" / "))));
    wm.kill();
    wm.waitForFinished(2000);
}

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_e2e_frames.moc"
