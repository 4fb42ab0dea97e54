// The real telvaro binary started again and again on one desktop under a compositing window
// manager (metacity's, by TELVARO_E2E_WM), as a user runs it once more: after every start
// the screen must show what the window drew, read from the window itself.
#include "on_screen.h"
#include "x_session.h"

#include <QTest>

#include <memory>

using namespace telvaro;
using namespace telvaro::e2e;

namespace {

// The window's background between its controls, seen once the window has painted.
constexpr QRgb WindowBack = 0xc0c0c0;
// Where the pointer rests while the program starts: the middle of the 1024 x 768 screen,
// where the window, centred, puts its plot area.
constexpr QPoint Pointer(512, 384);

// How many of the window's pixels the screen shows otherwise, and how many of those are black.
struct Unlike {
    int pixels = 0, black = 0;
};

Unlike unlike(const QImage& own, const QImage& screen, const QRect& client) {
    Unlike u;
    if (own.size() != client.size() || !screen.rect().contains(client)) {
        u.pixels = client.width() * client.height();
        return u;
    }
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            const QRgb shown = screen.pixel(client.left() + x, client.top() + y) & 0xffffffu;
            if (shown != (own.pixel(x, y) & 0xffffffu)) {
                ++u.pixels;
                u.black += shown == 0;
            }
        }
    }
    return u;
}

} // namespace

class TestCompositor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyStartIsShownAsDrawn();

private:
    std::unique_ptr<XSession> x;
};

void TestCompositor::initTestCase() {
    x = std::make_unique<XSession>(QSize(1024, 768));
    QVERIFY2(x->ok(), qPrintable(windowManagerWanted() ? windowManagerName() + " did not start"
                                                       : QStringLiteral("Xvfb did not start")));
    // Without a compositor the window's pixels are the screen's, and nothing is tested.
    QVERIFY2(x->composited(), "no compositing manager runs");
    QVERIFY(!x->run(QStringLiteral("xdotool"),
                    {"mousemove", QString::number(Pointer.x()), QString::number(Pointer.y())})
                 .isNull());
}

// The window came up black on the screen, all but the focused field, while its own pixels
// were right: in three or four starts of sixteen, and in three of four with the pointer
// resting on the plot area. Forty-eight starts miss a fault of three in sixteen once in
// about twenty thousand runs. Every other start draws through plain X requests instead of
// shared memory, which made the fault more frequent still.
void TestCompositor::everyStartIsShownAsDrawn() {
    constexpr int Starts = 48;
    QStringList black;  // the starts the screen did not show
    QString firstBlack; // what the screen showed instead, the first time
    for (int start = 1; start <= Starts; ++start) {
        QProcessEnvironment env = x->environment();
        if (start % 2 == 0) {
            env.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
        }
        auto app = std::make_unique<App>(*x, QStringLiteral(TELVARO_BINARY), env);
        QVERIFY2(app->waitForWindow(), qPrintable(QString("start %1: no window").arg(start)));
        QRect client;
        QImage own;
        Unlike last;
        const bool shown = eventually(
            [&] {
                client = app->clientRect();
                own = x->windowPixels(app->windowId());
                // Not before the window has painted, when the screen may be as black as it.
                if (own.isNull() || (own.pixel(10, 5) & 0xffffffu) != WindowBack) {
                    return false;
                }
                last = unlike(own, x->screenshot(), client);
                return last.pixels == 0;
            },
            4000);
        if (start == 1) {
            // Where the pointer lies when the window appears decides whether Qt gives the
            // window the plot area's cross right after its first paint.
            QVERIFY2(onScreen(client, "picDiagram").contains(Pointer),
                     "the pointer does not rest on the plot area");
        }
        if (!shown) {
            black << QString::number(start);
            if (firstBlack.isEmpty()) {
                firstBlack = QString("start %1: %2 of %3 pixels unlike the window's, %4 black")
                                 .arg(start)
                                 .arg(last.pixels)
                                 .arg(client.width() * client.height())
                                 .arg(last.black);
            }
        }
        // The next start must not find this window's pixels still on the screen.
        app.reset();
        QVERIFY(eventually([&] {
            return x->run(QStringLiteral("xdotool"),
                          {"search", "--onlyvisible", "--name", "^Telvaro$"})
                       .trimmed()
                       .isEmpty() &&
                   unlike(own, x->screenshot(), client).pixels > 0;
        }));
    }
    QVERIFY2(black.isEmpty(),
             qPrintable(QString("the screen did not show the window in %1 of %2 starts (%3); %4")
                            .arg(black.size())
                            .arg(Starts)
                            .arg(black.join(", "), firstBlack)));
}

QTEST_GUILESS_MAIN(TestCompositor)
#include "tst_e2e_compositor.moc"
