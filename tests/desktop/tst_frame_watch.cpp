// The window manager's frame as the program counts it.
#include "desktop/frame_watch.h"

#include <QList>
#include <QMargins>
#include <QTest>

using namespace telvaro;

class TestFrameWatch : public QObject {
    Q_OBJECT
private slots:
    void frameExtentsInLogicalPixels_data();
    void frameExtentsInLogicalPixels();
};

void TestFrameWatch::frameExtentsInLogicalPixels_data() {
    QTest::addColumn<QList<int>>("extents"); // left, right, top, bottom in device pixels
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QMargins>("margins"); // left, top, right, bottom in logical pixels
    QTest::newRow("openbox at 100 %") << QList<int>{1, 1, 20, 5} << 1.0 << QMargins(1, 20, 1, 5);
    QTest::newRow("each side its own") << QList<int>{2, 4, 24, 6} << 1.0 << QMargins(2, 24, 4, 6);
    // Halves round away from nothing.
    QTest::newRow("at 200 %") << QList<int>{3, 5, 41, 9} << 2.0 << QMargins(2, 21, 3, 5);
    QTest::newRow("at 150 %") << QList<int>{3, 6, 45, 8} << 1.5 << QMargins(2, 30, 4, 5);
}

void TestFrameWatch::frameExtentsInLogicalPixels() {
    QFETCH(QList<int>, extents);
    QFETCH(double, ratio);
    QTEST(MarginsFromFrameExtents(std::uint32_t(extents[0]), std::uint32_t(extents[1]),
                                  std::uint32_t(extents[2]), std::uint32_t(extents[3]), ratio),
          "margins");
}

QTEST_GUILESS_MAIN(TestFrameWatch)
#include "tst_frame_watch.moc"
