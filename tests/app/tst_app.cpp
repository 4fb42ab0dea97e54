// The main window on the offscreen platform: every control against the layout's figures, the
// tab chain, placement, start-up, the readouts as built, the access keys and their commands.
#include "app/main_window.h"
#include "app/placement.h"
#include "app/plot_copy.h"
#include "curve_figures.h"
#include "grid_figures.h"
#include "interact/keyboard_crosshair.h"
#include "layout_figures.h"
#include "pixels.h"
#include "surface/surface_widget.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using namespace telvaro;
using telvaro::test::countColour;
using telvaro::test::Figures;
using Control = telvaro::test::Control;

namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A logical rectangle on a grab, in the grab's device pixels.
QRect onGrab(const QImage& grab, const QRect& logical) {
    const qreal k = grab.devicePixelRatio();
    return QRect(
        QPoint(int(std::lround(logical.left() * k)), int(std::lround(logical.top() * k))),
        QSize(int(std::lround(logical.width() * k)), int(std::lround(logical.height() * k))));
}

// The colour that most pixels of the area show: the background the user sees there.
QRgb mostCommon(const QImage& grab, const QRect& area) {
    std::map<QRgb, int> n;
    const QRect r = area.intersected(grab.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            ++n[grab.pixel(x, y) & 0xffffffu];
        }
    }
    return std::max_element(n.begin(), n.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

// Text of one colour as it shows over what lies beneath it: each pixel of the area is what
// lay beneath, the text colour, or an antialiased blend of the two.
struct Ink {
    int strays = 0;                 // pixels that are no such blend
    int pixels = 0;                 // pixels at least half covered by the text
    int left = INT_MAX, right = -1; // the device columns those lie in
};

Ink inkOver(const QImage& shot, const QImage& beneath, const QRect& area, QRgb fore) {
    Ink ink;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = shot.pixel(x, y), b = beneath.pixel(x, y);
            const int pc[] = {qRed(p), qGreen(p), qBlue(p)};
            const int bc[] = {qRed(b), qGreen(b), qBlue(b)};
            const int fc[] = {qRed(fore), qGreen(fore), qBlue(fore)};
            // The coverage, read from the channel where text and ground differ most.
            int widest = 0;
            for (int c = 1; c < 3; ++c) {
                if (std::abs(fc[c] - bc[c]) > std::abs(fc[widest] - bc[widest])) {
                    widest = c;
                }
            }
            const double spread = fc[widest] - bc[widest];
            const double a = spread == 0 ? 0 : (pc[widest] - bc[widest]) / spread;
            bool blend = a > -0.02 && a < 1.02;
            for (int c = 0; c < 3; ++c) {
                blend = blend && std::abs(pc[c] - (bc[c] + a * (fc[c] - bc[c]))) <= 3;
            }
            if (!blend) {
                ++ink.strays;
            } else if (a >= 0.5) {
                ++ink.pixels;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    }
    return ink;
}

QImage filled(const QImage& like, QRgb colour) {
    QImage image(like.size(), QImage::Format_RGB32);
    image.fill(colour);
    image.setDevicePixelRatio(like.devicePixelRatio());
    return image;
}

// The width in device pixels of the ink of text in font, drawn by itself.
int inkWidth(const QString& text, const QFont& font, qreal dpr, QRgb fore, QRgb back) {
    const QFontMetrics m(font);
    QImage image(QSize(m.horizontalAdvance(text) + 20, m.height() + 4) * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(back);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(QColor::fromRgb(fore));
        p.drawText(QPointF(10, 2 + m.ascent()), text);
    }
    const Ink ink = inkOver(image, filled(image, back), image.rect(), fore);
    return ink.right - ink.left + 1;
}

// The first pixel of the plot area's screen that is not what the grid alone puts there, or
// an empty string.
QString gridMismatch(const Surface& pic, bool bottomTicks) {
    if (pic.pixelWidth() != 677 || pic.pixelHeight() != 261) {
        return QStringLiteral("the plot area is not 677 x 261");
    }
    for (int y = 0; y < 261; ++y) {
        for (int x = 0; x < 677; ++x) {
            const Colour expected = test::gridColourAt(x, y, bottomTicks);
            if (pic.screenPixel(x, y) != expected) {
                return QString("(%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(pic.screenPixel(x, y), 6, 16, QLatin1Char('0'))
                    .arg(expected, 6, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

// The window as it shows at 100 %, whatever the screen's scale: the frames' lines are one
// logical pixel there.
QImage renderedAtOne(QWidget* window) {
    QImage image(window->size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    window->render(&image);
    return image;
}

} // namespace

class TestApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlAsTheLayoutHasIt_data();
    void everyControlAsTheLayoutHasIt();
    void windowAsCreatedAndLoaded();
    void tabChainFollowsTabIndices();
    void readoutsShowTheirWholeTextWhileTheButtonIsHeld();
    void placement_data();
    void placement();
    void outerSize_data();
    void outerSize();
    void placedWithTheFrameTheWindowManagerDraws_data();
    void placedWithTheFrameTheWindowManagerDraws();
    void placedOnceMoreWhenTheFrameComesLate();
    void aFrameKnownAtLoadIsNotToldAgain();
    void firstPaintHasTheCursorUnderThePointer_data();
    void firstPaintHasTheCursorUnderThePointer();
    void startUpFocusTintAndFirstGrid();
    void activateDrawsTheGridOnce();
    void accessKeysRunTheCommands();
    void plotInTheRealWindowHasTheWorkedScale();
    void crosshairKeysKnowWhatTheCommandsLeft();
    void plotAreaDescriptionFollowsTheCommands_data();
    void plotAreaDescriptionFollowsTheCommands();
    void framesDrawAnEtchedLineAtTheirTop_data();
    void framesDrawAnEtchedLineAtTheirTop();
    void optionButtonsExcludeWithinTheirFrameOnly();
    void calculateButtonsChangeNothingButFocus();
    void closingEndsWithNoQuestion();
    void ctrlCCopiesThePictureWithoutTheCrosshair();
    void ctrlCCopiesValuesOnlyWhileAPlotIsShown();
    void theMenuFromTheKeys_data();
    void theMenuFromTheKeys();
    void aRightClickOpensTheMenuAndNeverTheCrosshair();
    void anotherLookKeepsTheDiagramCrosshairAndFields();

private:
    std::unique_ptr<frmMain> w;
    QWidget* c(const char* name) { return w->control(QString::fromLatin1(name)); }
    void sendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons held);
};

void TestApp::initTestCase() {
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestApp::init() {
    w = std::make_unique<frmMain>();
    w->Load();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void TestApp::cleanup() {
    w.reset();
}

void TestApp::everyControlAsTheLayoutHasIt_data() {
    QTest::addColumn<int>("row");
    for (const Figures& f : test::Controls) {
        QTest::newRow(f.name.data()) << int(&f - test::Controls);
    }
}

void TestApp::everyControlAsTheLayoutHasIt() {
    QFETCH(int, row);
    const Figures& f = test::Controls[row];
    const QString name = text(f.name);
    QWidget* widget = w->control(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget()->objectName(), text(f.container));
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());

    // Places are in the container's twips, measured from its inner top-left corner.
    const int inner = f.container == "picDiagram" ? test::PlotBorderPx : 0;
    constexpr int tw = test::TwipsPerPixel;
    QCOMPARE(widget->pos(), QPoint(inner + f.left / tw, inner + f.top / tw));
    const bool readout = f.name == "lblXcord" || f.name == "lblYcord";
    if (!readout) { // the readout labels size themselves to their text
        QCOMPARE(widget->size(), QSize(f.width / tw, f.height / tw));
    }

    // What the user sees: the window's own rendering, transparent controls included.
    const QImage shot = w->grab().toImage();
    const QRect area = onGrab(shot, QRect(widget->mapTo(w.get(), QPoint(0, 0)), widget->size()));
    const QString caption = text(f.caption);
    QRect textArea = area; // where the caption is drawn, and nothing else
    switch (f.kind) {
    case Control::Frame: {
        QVERIFY(qobject_cast<QGroupBox*>(widget));
        QCOMPARE(static_cast<QGroupBox*>(widget)->title(), caption);
        // The title stands above the frame's line.
        textArea.setHeight(onGrab(shot, QRect(0, 0, 1, widget->fontMetrics().height())).height());
        break;
    }
    case Control::OptionButton: {
        QVERIFY(qobject_cast<QRadioButton*>(widget));
        QCOMPARE(static_cast<QRadioButton*>(widget)->text(), caption);
        QVERIFY(!static_cast<QRadioButton*>(widget)->isChecked());
        // The caption stands right of the round indicator.
        const QStyle* s = widget->style();
        const int indicator = s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, widget) +
                              s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, widget);
        textArea.setLeft(area.left() + onGrab(shot, QRect(0, 0, indicator, 1)).width());
        break;
    }
    case Control::CommandButton:
        QVERIFY(qobject_cast<QPushButton*>(widget));
        QCOMPARE(static_cast<QPushButton*>(widget)->text(), caption);
        QVERIFY(!static_cast<QPushButton*>(widget)->isDefault());
        break;
    case Control::Label:
        QVERIFY(qobject_cast<QLabel*>(widget));
        QCOMPARE(static_cast<QLabel*>(widget)->text(), caption);
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
        break;
    case Control::TextBox: {
        auto* field = qobject_cast<QLineEdit*>(widget);
        QVERIFY(field);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        break;
    }
    case Control::PictureBox:
        QVERIFY(qobject_cast<SurfaceWidget*>(widget));
        break;
    case Control::Image: {
        auto* image = qobject_cast<QLabel*>(widget);
        QVERIFY(image);
        QCOMPARE(image->pixmap().size(), QSize(43, 32));
        break;
    }
    }

    auto pixelAt = [&](QPoint logical) {
        const QRect p = onGrab(shot, QRect(widget->mapTo(w.get(), logical), QSize(1, 1)));
        return shot.pixel(p.topLeft()) & 0xffffffu;
    };
    if (f.kind == Control::Frame) {
        // Above the frame's line, right of its title; then inside the line, right of and
        // below every control the frame holds.
        QCOMPARE(pixelAt(QPoint(widget->width() - 10, 1)), f.back);
        QCOMPARE(pixelAt(QPoint(widget->width() - 10, widget->height() - 8)), f.back);
    } else if (f.back != test::NoColour) {
        // Field 0 has the focus and with it the tint; the others rest.
        const QRgb back = name == "txtPar(0)" ? 0xd3f0fe : f.back;
        QCOMPARE(mostCommon(shot, area), back);
    }
    if (f.fore != test::NoColour && !caption.isEmpty()) {
        const QRgb beneath = mostCommon(shot, area);
        const Ink ink = inkOver(shot, filled(shot, beneath), textArea, f.fore);
        QCOMPARE(ink.strays, 0);
        // The whole caption shows: its ink is as wide as the caption drawn by itself.
        const int whole =
            inkWidth(caption, widget->font(), shot.devicePixelRatio(), f.fore, beneath);
        QVERIFY2(ink.pixels > 0 && std::abs(ink.right - ink.left + 1 - whole) <= 1,
                 qPrintable(QString("ink %1 wide of %2").arg(ink.right - ink.left + 1).arg(whole)));
    }
    if (readout) {
        QVERIFY(static_cast<QLabel*>(widget)->text().isEmpty());
    }

    if (f.name == "Label2") {
        QCOMPARE(widget->font().pixelSize(), 16); // 12 points at 96 dpi
    } else {
        QCOMPARE(widget->font().pixelSize(), 11); // 8.25 points at 96 dpi
        QCOMPARE(widget->font().bold(), readout);
    }
}

void TestApp::windowAsCreatedAndLoaded() {
    QCOMPARE(w->windowTitle(), QString("Telvaro"));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!w->windowIcon().isNull());
    // Load gives the window its outer size of 12000 x 8520 twips, frame included.
    QCOMPARE(w->frameGeometry().size(), QSize(800, 568));
    frmMain fresh;
    QCOMPARE(fresh.size(), QSize(792, 541));  // the client area as created
    QCOMPARE(fresh.settings().gridCountX, 0); // defaults come with Load, not before

    Surface& window = w->windowSurface();
    QVERIFY(window.AutoRedraw());
    QCOMPARE(window.ForeColor(), Rgb(0, 0, 128));
    QCOMPARE(window.BackColor(), Rgb(192, 192, 192));
    QCOMPARE(window.ScaleMode(), ScaleMode::Twips);

    Surface& pic = w->plotSurface();
    QCOMPARE(pic.pixelWidth(), 677);
    QCOMPARE(pic.pixelHeight(), 261);
    QCOMPARE(pic.BackColor(), Rgb(239, 239, 222));
    QVERIFY(!pic.AutoRedraw());
    QCOMPARE(pic.ScaleMode(), ScaleMode::Twips);
    QCOMPARE(pic.DrawMode(), DrawMode::CopyPen);
    QCOMPARE(pic.DrawWidth(), std::int16_t(1));
    QVERIFY(pic.FontBold());
    QCOMPARE(pic.Left(), 1200.0f);
    QCOMPARE(pic.Top(), 3480.0f);
    QCOMPARE(pic.Width(), 10215.0f);
    QCOMPARE(pic.Height(), 3975.0f);
    QCOMPARE(c("picDiagram")->cursor().shape(), Qt::CrossCursor);
    QCOMPARE(c("picDiagram")->accessibleName(), QString("Decibel against Center Frequency (MHz)"));
    QCOMPARE(c("txtPar(1)")->accessibleName(), QString("Filter Sections (N)"));

    // The window's background between the controls, and beyond them in a larger window,
    // where nothing moves.
    QImage shown = w->grab().toImage();
    qreal dpr = shown.devicePixelRatio();
    QCOMPARE(shown.pixel(int(10 * dpr), int(5 * dpr)) & 0xffffffu, 0xc0c0c0u);
    const QPoint plotAt = c("picDiagram")->pos();
    w->resize(1200, 900);
    QCoreApplication::processEvents();
    QCOMPARE(c("picDiagram")->pos(), plotAt);
    shown = w->grab().toImage();
    dpr = shown.devicePixelRatio();
    QCOMPARE(shown.pixel(int(1100 * dpr), int(800 * dpr)) & 0xffffffu, 0xc0c0c0u);
}

void TestApp::tabChainFollowsTabIndices() {
    // The focus chain holds every control that can take the focus in ascending tab index;
    // frames, labels and the image never take it.
    std::vector<const Figures*> byTabIndex;
    for (const Figures& f : test::Controls) {
        const bool takesFocus = f.kind == Control::TextBox || f.kind == Control::PictureBox ||
                                f.kind == Control::CommandButton || f.kind == Control::OptionButton;
        QWidget* widget = c(f.name.data());
        QVERIFY2(widget, f.name.data());
        QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), takesFocus);
        if (takesFocus) {
            QVERIFY(f.tabIndex != test::NoTabIndex);
            byTabIndex.push_back(&f);
        }
    }
    std::sort(byTabIndex.begin(), byTabIndex.end(),
              [](const Figures* a, const Figures* b) { return a->tabIndex < b->tabIndex; });
    QStringList expectedChain, chain;
    for (const Figures* f : byTabIndex) {
        expectedChain << text(f->name);
    }
    QWidget* const first = c("txtPar(0)");
    QWidget* at = first;
    do {
        if (at->focusPolicy() & Qt::TabFocus) {
            chain << at->objectName();
        }
        at = at->nextInFocusChain();
    } while (at != first);
    QCOMPARE(chain, expectedChain);

    // What Tab does with that chain: each group of option buttons is one stop, entered at
    // its lowest tab index while none is selected, as Qt does for exclusive groups.
    const QStringList expected = {
        "txtPar(0)",  "txtPar(1)", "txtPar(2)", "txtPar(3)",     "txtPar(4)",
        "picDiagram", "cmd_Phase", "cmd_Delay", "cmd_Amplitude", "Option_RaisedCosine",
        "Option_BS",  "cmdPlot",   "cmdExit",   "cmdClear",      "txtPar(0)"};
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
    // Backwards the same way round.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), c("cmdClear"));
}

void TestApp::sendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const QPointF local = QPointF(at) + QPointF(0.5, 0.5);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, to->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}

void TestApp::readoutsShowTheirWholeTextWhileTheButtonIsHeld() {
    QWidget* plot = c("picDiagram");
    const QImage before = plot->grab().toImage();
    const qreal dpr = before.devicePixelRatio();
    // Before the first plot the readout counts twips from the inner top-left corner: the
    // pixel (308, 100) inside the 2 pixel border is (4620, 1500). The crosshair's lines at
    // that place pass clear of both labels.
    const QPoint at(2 + 308, 2 + 100);
    sendMouse(plot, QEvent::MouseButtonPress, at - QPoint(1, 1), Qt::LeftButton);
    sendMouse(plot, QEvent::MouseMove, at, Qt::LeftButton);
    const QImage held = plot->grab().toImage();

    const struct {
        const char* name;
        const char* text;
    } readouts[] = {{"lblXcord", "X: 4620."}, {"lblYcord", " Y: 1500."}};
    for (const auto& r : readouts) {
        auto* label = static_cast<QLabel*>(c(r.name));
        QCOMPARE(label->text(), QString(r.text));
        QVERIFY2(label->width() >= QFontMetrics(label->font()).horizontalAdvance(label->text()),
                 r.name);
        // All of the text's ink shows, in the readout's blue over the plot area.
        const int whole = inkWidth(label->text(), label->font(), dpr, 0x0000c0, 0xefefde);
        const QRect band =
            onGrab(held, QRect(label->x(), label->y(), label->width() + 10, label->height()));
        const Ink ink = inkOver(held, before, band, 0x0000c0);
        QCOMPARE(ink.strays, 0);
        QVERIFY2(std::abs(ink.right - ink.left + 1 - whole) <= 1,
                 qPrintable(QString("%1: ink %2 wide of %3")
                                .arg(r.name)
                                .arg(ink.right - ink.left + 1)
                                .arg(whole)));
    }

    sendMouse(plot, QEvent::MouseButtonRelease, at, Qt::NoButton);
    const QImage released = plot->grab().toImage();
    for (const auto& r : readouts) {
        auto* label = static_cast<QLabel*>(c(r.name));
        QVERIFY(label->text().isEmpty());
        // Nothing of the text is left where it stood.
        const QRect band = onGrab(released, QRect(label->x(), label->y(), 80, label->height()));
        QCOMPARE(released.copy(band), before.copy(band));
    }
}

void TestApp::placement_data() {
    QTest::addColumn<float>("screenW");
    QTest::addColumn<float>("screenH");
    QTest::addColumn<float>("windowW");
    QTest::addColumn<float>("windowH");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::newRow("exactly 12000 wide: top-left")
        << 12000.f << 9000.f << 12000.f << 8520.f << 0.f << 0.f;
    QTest::newRow("narrower: top-left") << 9600.f << 7200.f << 12000.f << 8520.f << 0.f << 0.f;
    QTest::newRow("1024 x 768 pixels")
        << 15360.f << 11520.f << 12000.f << 8520.f << 1680.f << 1500.f;
    QTest::newRow("odd differences halve toward zero")
        << 14895.f << 7185.f << 12000.f << 8520.f << 1447.f << -667.f;
    QTest::newRow("lower than the window")
        << 19200.f << 7200.f << 12000.f << 8520.f << 3600.f << -660.f;
    QTest::newRow("created size differs")
        << 19200.f << 14400.f << 11880.f << 8115.f << 3660.f << 3142.f;
}

void TestApp::placement() {
    QFETCH(float, screenW);
    QFETCH(float, screenH);
    QFETCH(float, windowW);
    QFETCH(float, windowH);
    const WindowPlacement p = PlaceWindow(screenW, screenH, windowW, windowH);
    QTEST(p.left, "left");
    QTEST(p.top, "top");
    QCOMPARE(p.width, 12000.f);
    QCOMPARE(p.height, 8520.f);
}

void TestApp::outerSize_data() {
    QTest::addColumn<float>("frameW");
    QTest::addColumn<float>("frameH");
    QTest::addColumn<float>("screenW");
    QTest::addColumn<float>("screenH");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    // The client area as created is 11880 x 8115 twips throughout.
    QTest::newRow("no frame") << 0.f << 0.f << 15360.f << 11520.f << 12000.f << 8520.f;
    QTest::newRow("frame of 120 x 405: fits")
        << 120.f << 405.f << 15360.f << 11520.f << 12000.f << 8520.f;
    QTest::newRow("title of 555: higher")
        << 0.f << 555.f << 15360.f << 11520.f << 12000.f << 8670.f;
    QTest::newRow("150 x 510: wider and higher")
        << 150.f << 510.f << 15360.f << 11520.f << 12030.f << 8625.f;
    QTest::newRow("wider than a screen of 12000, not as high")
        << 150.f << 510.f << 12000.f << 9000.f << 12030.f << 8625.f;
    QTest::newRow("covers a screen of 9600 x 7200")
        << 150.f << 510.f << 9600.f << 7200.f << 9600.f << 7185.f;
    QTest::newRow("no frame, covers a screen of 9600 x 7200")
        << 0.f << 0.f << 9600.f << 7200.f << 9600.f << 7185.f;
    QTest::newRow("exactly the screen") << 120.f << 405.f << 12000.f << 8520.f << 12000.f << 8505.f;
    QTest::newRow("lower screen, wider than the window")
        << 0.f << 555.f << 15360.f << 7200.f << 12000.f << 8670.f;
}

void TestApp::outerSize() {
    QFETCH(float, frameW);
    QFETCH(float, frameH);
    QFETCH(float, screenW);
    QFETCH(float, screenH);
    const OuterSize size = PlacedOuterSize(11880, 8115, frameW, frameH, screenW, screenH);
    QTEST(size.width, "width");
    QTEST(size.height, "height");
}

void TestApp::placedWithTheFrameTheWindowManagerDraws_data() {
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QMargins>("frame"); // left, top, right, bottom
    QTest::addColumn<QRect>("client");   // on the desktop
    const QRect xga(0, 0, 1024, 768);
    const QMargins openbox(1, 20, 1, 5), mutter(0, 37, 0, 0), xfwm4(5, 29, 5, 5);
    // In the comments, where the frame's top-left corner goes.
    QTest::newRow("no frame") << xga << QMargins() << QRect(116, 113, 800, 568);
    QTest::newRow("openbox: 115, 101") << xga << openbox << QRect(116, 121, 798, 543);
    QTest::newRow("mutter: 116, 95") << xga << mutter << QRect(116, 132, 800, 541);
    QTest::newRow("xfwm4: 111, 96") << xga << xfwm4 << QRect(116, 125, 792, 541);
    QTest::newRow("xfwm4, 800 x 600: 0, 0")
        << QRect(0, 0, 800, 600) << xfwm4 << QRect(5, 29, 792, 541);
    QTest::newRow("xfwm4, 640 x 480: 0, 0")
        << QRect(0, 0, 640, 480) << xfwm4 << QRect(5, 29, 630, 445);
    QTest::newRow("no frame, 640 x 480")
        << QRect(0, 0, 640, 480) << QMargins() << QRect(0, 0, 640, 479);
    QTest::newRow("openbox, primary monitor on the right: 1267, 229")
        << QRect(1024, 0, 1280, 1024) << openbox << QRect(1268, 249, 798, 543);
    QTest::newRow("mutter, monitor lower than the window: 116, -49")
        << QRect(0, 0, 1024, 480) << mutter << QRect(116, -12, 800, 541);
}

void TestApp::placedWithTheFrameTheWindowManagerDraws() {
    QFETCH(QRect, monitor);
    QFETCH(QMargins, frame);
    frmMain placed;
    int asked = 0;
    placed.setSurroundings([&] {
        ++asked;
        return Surroundings{monitor, frame};
    });
    placed.Load();
    QCOMPARE(asked, 1);
    // What the window asks of the platform: its client area, inside where the frame goes.
    QTEST(placed.geometry(), "client");
}

void TestApp::placedOnceMoreWhenTheFrameComesLate() {
    // A window manager that does not tell its frame beforehand tells it once the window is
    // on the screen. Until then the client area keeps its size as created, centred as if it
    // had no frame: ((1024 - 792) / 2, (768 - 541) / 2).
    frmMain placed;
    placed.setSurroundings([] { return Surroundings{QRect(0, 0, 1024, 768), std::nullopt}; });
    placed.Load();
    QCOMPARE(placed.geometry(), QRect(116, 113, 792, 541));
    placed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&placed));
    // fluxbox's frame: 1 on the sides, 20 above, 4 below. The outer size is 800 x 568; its
    // corner goes to ((1024 - 794) / 2, (768 - 565) / 2) = (115, 101).
    placed.FrameTold(QMargins(1, 20, 1, 4));
    QCOMPARE(placed.geometry(), QRect(116, 121, 798, 544));
    // From then on the window is where the user puts it, whatever frame is told later.
    placed.setGeometry(300, 200, 700, 500);
    QTRY_COMPARE(placed.geometry(), QRect(300, 200, 700, 500));
    placed.FrameTold(QMargins(5, 29, 5, 5));
    QCOMPARE(placed.geometry(), QRect(300, 200, 700, 500));
}

void TestApp::aFrameKnownAtLoadIsNotToldAgain() {
    frmMain placed;
    placed.setSurroundings([] {
        return Surroundings{QRect(0, 0, 1024, 768), QMargins(1, 20, 1, 5)};
    });
    placed.Load();
    const QRect loaded = placed.geometry();
    placed.FrameTold(QMargins(0, 37, 0, 0));
    QCOMPARE(placed.geometry(), loaded);
}

void TestApp::firstPaintHasTheCursorUnderThePointer_data() {
    QTest::addColumn<QString>("under"); // the control the pointer rests on; none: beside the window
    QTest::addColumn<int>("shape");
    QTest::newRow("plot area") << "picDiagram" << int(Qt::CrossCursor);
    QTest::newRow("field") << "txtPar(2)" << int(Qt::IBeamCursor);
    QTest::newRow("button") << "cmdPlot" << int(Qt::ArrowCursor);
    QTest::newRow("beside the window") << QString() << int(Qt::ArrowCursor);
}

void TestApp::firstPaintHasTheCursorUnderThePointer() {
    // The window already shows the cursor of what lies under the pointer when it first
    // paints, so that nothing changes it right after that paint; and afterwards each kind
    // of control shows its own, whatever the window started with.
    QFETCH(QString, under);
    QFETCH(int, shape);
    frmMain fresh;
    // Where it really opens, centred on a screen larger than itself: at the screen's
    // corner a place in the window and the same place on the screen would be one.
    fresh.setSurroundings([] { return Surroundings{QRect(0, 0, 1024, 768), QMargins()}; });
    fresh.Load();
    QCOMPARE(fresh.geometry().topLeft(), QPoint(116, 113)); // ((1024 - 792) / 2, (768 - 541) / 2)
    const QWidget* control = under.isEmpty() ? nullptr : fresh.control(under);
    QCursor::setPos(control ? control->mapToGlobal(control->rect().center())
                            : fresh.geometry().bottomRight() + QPoint(40, 40));
    struct FirstPaint : QObject {
        frmMain* window = nullptr;
        std::optional<Qt::CursorShape> shape;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && !shape) {
                shape = window->windowHandle()->cursor().shape();
            }
            return false;
        }
    } spy;
    spy.window = &fresh;
    fresh.installEventFilter(&spy);
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QTRY_VERIFY(spy.shape);
    QCOMPARE(int(*spy.shape), shape);

    // The pointer then over one control of each kind: the window shows that control's
    // cursor, not the one it started with.
    const std::pair<const char*, Qt::CursorShape> kinds[] = {
        {"cmdPlot", Qt::ArrowCursor},    {"lbl_N", Qt::ArrowCursor},
        {"Option_LP", Qt::ArrowCursor},  {"fra_FiltChar", Qt::ArrowCursor},
        {"Label2", Qt::ArrowCursor},     {"txtPar(0)", Qt::IBeamCursor},
        {"picDiagram", Qt::CrossCursor}, {"cmdExit", Qt::ArrowCursor},
        {"txtPar(4)", Qt::IBeamCursor},  {"Option_Bessel", Qt::ArrowCursor},
    };
    for (const auto& [name, want] : kinds) {
        QWidget* over = fresh.control(QString::fromLatin1(name));
        QVERIFY2(over, name);
        // Near the corner, where a frame's caption does not lie.
        const QPoint at = over->mapTo(&fresh, QPoint(3, over->height() - 3));
        QVERIFY2(fresh.childAt(at) == over, name);
        QTest::mouseMove(fresh.windowHandle(), at);
        QVERIFY2(fresh.windowHandle()->cursor().shape() == want,
                 qPrintable(QString("over %1 the cursor is %2, not %3")
                                .arg(name)
                                .arg(fresh.windowHandle()->cursor().shape())
                                .arg(want)));
    }
}

void TestApp::startUpFocusTintAndFirstGrid() {
    QCOMPARE(QApplication::focusWidget(), c("txtPar(0)"));
    const Surface& pic = w->plotSurface();
    // The first grid, in twips: dotted lines inside the area, no bottom ticks (they point
    // down, out of the area, where y grows downward).
    const QString mismatch = gridMismatch(pic, false);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(pic.ScaleMode(), ScaleMode::Twips);
    QCOMPARE(w->settings().gridCountX, 5);
    QCOMPARE(pic.ForeColor(), Rgb(0, 0, 0));
    QCOMPARE(pic.persistent().pixel(0, 0) & 0xffffffu, Rgb(239, 239, 222));
    QCOMPARE(countColour(w->windowSurface(), Rgb(0, 0, 128)), 0);
}

void TestApp::activateDrawsTheGridOnce() {
    Surface& pic = w->plotSurface();
    pic.Refresh(); // the first grid is lost to a repaint
    QCOMPARE(countColour(pic, Rgb(80, 80, 80)), 0);
    w->hide();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(countColour(pic, Rgb(80, 80, 80)), 0);
}

void TestApp::accessKeysRunTheCommands() {
    const Surface& pic = w->plotSurface();
    QTest::keyClick(w.get(), Qt::Key_O, Qt::AltModifier);
    // Each curve where the worked plot puts it, in the scale (0, 21.34234847)-(4,
    // -0.7400575289) on 677 x 261 pixels. Curve 1's minimum, at sample 84, lies on the
    // bottom row, where it runs level and the bottom grid line dots only the even columns.
    // Curve 2 ends at its maximum on the top row, in column 676 under the last grid line's
    // dot, coming from column 675. Curve 3 ends at (3.994091500, 15.16066708): column 676,
    // row 73.06, between that line's dots.
    QTRY_COMPARE(pic.screenPixel(83, 260), Rgb(255, 0, 0));
    QCOMPARE(pic.screenPixel(85, 260), Rgb(255, 0, 0));
    QCOMPARE(pic.screenPixel(675, 0), Rgb(0, 0, 255));
    QCOMPARE(pic.screenPixel(676, 73), Rgb(0, 192, 192));
    QVERIFY(countColour(w->windowSurface(), Rgb(0, 0, 128)) > 0); // labels and title
    QCOMPARE(QApplication::focusWidget(), c("cmdPlot"));          // an access key moves the focus

    QTest::keyClick(w.get(), Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(countColour(pic, Rgb(255, 0, 0)), 0);
    QCOMPARE(countColour(pic, Rgb(0, 0, 255)), 0);
    QCOMPARE(countColour(w->windowSurface(), Rgb(0, 0, 128)), 0);
    // The empty grid is back, in the diagram's scale, with the bottom ticks pointing up.
    const QString mismatch = gridMismatch(pic, true);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    QTest::keyClick(w.get(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(!w->isVisible());
}

void TestApp::plotInTheRealWindowHasTheWorkedScale() {
    static_cast<QPushButton*>(c("cmdPlot"))->click();
    const Surface& pic = w->plotSurface();
    QCOMPARE(QString::number(pic.ScaleTop(), 'g', 10), QString("21.34234847"));
    QCOMPARE(QString::number(pic.ScaleTop() + pic.ScaleHeight(), 'g', 10),
             QString("-0.7400575289"));
    QCOMPARE(w->windowSurface().FontSize(), 8.0f);
    QVERIFY(w->settings().yLabelWidth > 0);
}

void TestApp::crosshairKeysKnowWhatTheCommandsLeft() {
    // "Print Plots" gives the plot area's keys the curves, "Clear Plots" takes them away.
    KeyboardCrosshair& keys = *w->keyboardCrosshair();
    keys.setSpokenWhen({}); // every move told, whether or not a screen reader listens
    QSignalSpy spoken(&keys, &KeyboardCrosshair::spokenReadoutChanged);
    QWidget* plot = c("picDiagram");
    auto press = [&](Qt::Key key) {
        plot->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plot, key);
    };
    auto lastSpoken = [&] { return spoken.isEmpty() ? QString() : spoken.last().at(0).toString(); };
    const QString onCurve2 =
        "X: 1.997 MHz, Y: 4.081 dB; curve 1 4.838, curve 2 4.081, curve 3 3.453; "
        "following curve 2";
    // An access key clicks its button a moment later.
    QSignalSpy plots(static_cast<QPushButton*>(c("cmdPlot")), &QPushButton::clicked);
    QSignalSpy clears(static_cast<QPushButton*>(c("cmdClear")), &QPushButton::clicked);
    QTest::keyClick(w.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(plots.size(), 1);
    press(Qt::Key_2);
    QCOMPARE(keys.followedCurve(), 2);
    QCOMPARE(lastSpoken(), onCurve2);
    QTest::keyClick(w.get(), Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(clears.size(), 1);
    QVERIFY(!keys.shown()); // the access key took the focus, and the crosshair with it
    const qsizetype told = spoken.size();
    press(Qt::Key_2);
    QVERIFY(!keys.shown());
    QCOMPARE(spoken.size(), told);
    // Where curve 2 was left, row 204, in the scale the clear leaves: no curve to tell of.
    QTest::keyClick(plot, Qt::Key_Right);
    QCOMPARE(lastSpoken(), QString("X: 1.997, Y: 4.083"));
    QTest::keyClick(plot, Qt::Key_2);
    QCOMPARE(keys.followedCurve(), 0);
    // A plot again, and the curves are back.
    QTest::keyClick(w.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(plots.size(), 2);
    QVERIFY(!keys.shown());
    press(Qt::Key_2);
    QCOMPARE(lastSpoken(), onCurve2);
}

// What the description says of the default plot's curves but those hidden, worked out from
// the curves' formulas: each curve's first lowest and first highest drawn sample, then each
// two curves' first five crossings and how many more.
static QString summaryOf(const QList<int>& hidden, const QString& separator = ".") {
    using namespace telvaro::test;
    auto number = [&](double v) { return said(v).replace('.', separator); };
    auto x = [&](int column) { return number(float(sampleX677(column))); };
    QStringList sentences;
    for (int k = 1; k <= 3; ++k) {
        if (hidden.contains(k)) {
            continue;
        }
        const std::vector<float> v = drawn677(k);
        const auto low = int(std::min_element(v.begin(), v.end()) - v.begin());
        const auto high = int(std::max_element(v.begin(), v.end()) - v.begin());
        sentences << QString("Curve %1 is lowest at %2 MHz, at %3 dB")
                         .arg(k)
                         .arg(x(low), number(v[std::size_t(low)]));
        sentences << QString("It is highest at %1 MHz, at %2 dB")
                         .arg(x(high), number(v[std::size_t(high)]));
    }
    for (int a = 1; a <= 3; ++a) {
        for (int b = a + 1; b <= 3; ++b) {
            if (hidden.contains(a) || hidden.contains(b)) {
                continue;
            }
            const std::vector<int> at = crossingsOf(a, b);
            if (at.empty()) {
                sentences << QString("Curves %1 and %2 do not cross").arg(a).arg(b);
                continue;
            }
            QStringList xs;
            for (std::size_t i = 0; i < std::min<std::size_t>(5, at.size()); ++i) {
                xs << x(at[i]);
            }
            const QString last = xs.takeLast();
            QString s = QString("Curves %1 and %2 cross at %3 MHz")
                            .arg(a)
                            .arg(b)
                            .arg(xs.isEmpty() ? last : xs.join(", ") + " and " + last);
            if (at.size() == 6) {
                s += ", and once more";
            } else if (at.size() > 6) {
                s += QString(", and %1 more times").arg(at.size() - 5);
            }
            sentences << s;
        }
    }
    return sentences.isEmpty() ? QString() : ". " + sentences.join(". ");
}

void TestApp::plotAreaDescriptionFollowsTheCommands_data() {
    QTest::addColumn<QList<int>>("hidden");  // curves switched off before the commands
    QTest::addColumn<int>("recoloured");     // a curve given (18, 171, 180), or 0
    QTest::addColumn<QString>("locale");     // the default locale while they run
    QTest::addColumn<QStringList>("clicks"); // the buttons pressed, in order
    QTest::addColumn<QString>("description");
    const QString all = "Curves 1 red, 2 blue, 3 teal; x 0.00 to 4.00; y -0.74 to 21.34";
    const QString empty = "The diagram is empty, nothing is plotted";
    QTest::newRow("before any plot") << QList<int>{} << 0 << "C" << QStringList{} << empty;
    QTest::newRow("after the default plot")
        << QList<int>{} << 0 << "C" << QStringList{"cmdPlot"} << all + summaryOf({});
    QTest::newRow("two plots") << QList<int>{} << 0 << "C" << QStringList{"cmdPlot", "cmdPlot"}
                               << all + summaryOf({});
    QTest::newRow("curve 2 hidden")
        << QList<int>{2} << 0 << "C" << QStringList{"cmdPlot"}
        << "Curves 1 red, 3 teal; x 0.00 to 4.00; y -0.74 to 16.47" + summaryOf({2});
    QTest::newRow("curve 1 hidden")
        << QList<int>{1} << 0 << "C" << QStringList{"cmdPlot"}
        << "Curves 2 blue, 3 teal; x 0.00 to 4.00; y -0.41 to 21.34" + summaryOf({1});
    QTest::newRow("no curve shown") << QList<int>{1, 2, 3} << 0 << "C" << QStringList{"cmdPlot"}
                                    << "No curves; x 0.00 to 4.00; y 0.00 to 2.00";
    QTest::newRow("a colour without a name")
        << QList<int>{} << 2 << "C" << QStringList{"cmdPlot"}
        << "Curves 1 red, 2 #12ABB4, 3 teal; x 0.00 to 4.00; y -0.74 to 21.34" + summaryOf({});
    QTest::newRow("comma locale")
        << QList<int>{} << 0 << "de_DE" << QStringList{"cmdPlot"}
        << "Curves 1 red, 2 blue, 3 teal; x 0,00 to 4,00; y -0,74 to 21,34" + summaryOf({}, ",");
    QTest::newRow("after a clear")
        << QList<int>{} << 0 << "C" << QStringList{"cmdPlot", "cmdClear"} << empty;
    QTest::newRow("clear before any plot")
        << QList<int>{} << 0 << "C" << QStringList{"cmdClear"} << empty;
    QTest::newRow("plot after a clear")
        << QList<int>{} << 0 << "C" << QStringList{"cmdPlot", "cmdClear", "cmdPlot"}
        << all + summaryOf({});
}

void TestApp::plotAreaDescriptionFollowsTheCommands() {
    QFETCH(QList<int>, hidden);
    QFETCH(int, recoloured);
    QFETCH(QString, locale);
    QFETCH(QStringList, clicks);
    QFETCH(QString, description);
    for (int k : hidden) {
        w->settings().curveShown[std::size_t(k)] = 0;
    }
    if (recoloured != 0) {
        w->settings().curveColour[std::size_t(recoloured)] = Rgb(18, 171, 180);
    }
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    for (const QString& name : clicks) {
        static_cast<QPushButton*>(w->control(name))->click();
    }
    QLocale::setDefault(before);
    // Read the way a screen reader does, through the plot area's accessible interface.
    QAccessibleInterface* plot = QAccessible::queryAccessibleInterface(c("picDiagram"));
    QVERIFY(plot);
    QCOMPARE(plot->text(QAccessible::Name), QString("Decibel against Center Frequency (MHz)"));
    // Each description ends in the sentence on the plot area's keys.
    const QString keys = ". Arrow keys move a crosshair, Home, End, Page Up and Page Down take it "
                         "to the edges, 1, 2 and 3 put it on a curve, and Escape hides it."
                         " Space plays the curve as a tone, high for high values, from the "
                         "crosshair to the right edge, and any key stops it."
                         " Right and left bracket go to the next and the previous peak or "
                         "valley, period and comma to the next and the previous crossing, G "
                         "and Shift+G to the next and the previous grid line. T opens a table "
                         "of the values.";
    QCOMPARE(plot->text(QAccessible::Description), description + keys);
}

void TestApp::framesDrawAnEtchedLineAtTheirTop_data() {
    // The frame, and a column of it (from its left edge) clear of its caption and controls.
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("column");
    QTest::newRow("fra_FiltType") << "fra_FiltType" << 190;
    QTest::newRow("fra_FiltChar") << "fra_FiltChar" << 190;
    QTest::newRow("fra_FiltParam") << "fra_FiltParam" << 290;
    QTest::newRow("Frame1") << "Frame1" << 400;
    QTest::newRow("Frame2") << "Frame2" << 8;
}

void TestApp::framesDrawAnEtchedLineAtTheirTop() {
    // Read down from the frame's top edge: the panel colour, then the etched line, a dark
    // row with a light one right below it, as a groove cut into the panel. A frame without
    // a caption has its line 3 pixels down, with no room left for a caption.
    QFETCH(QString, frame);
    QFETCH(int, column);
    QWidget* box = w->control(frame);
    QVERIFY(box);
    const QImage shown = renderedAtOne(w.get());
    const QPoint origin = box->mapTo(w.get(), QPoint(0, 0));
    constexpr QRgb Panel = 0xc0c0c0;
    auto at = [&](int y) { return shown.pixel(origin.x() + column, origin.y() + y) & 0xffffffu; };
    int line = 0;
    while (line < box->height() && at(line) == Panel) {
        ++line;
    }
    QVERIFY2(line < 30, qPrintable(QString("no line in the top 30 rows of %1").arg(frame)));
    if (frame == "Frame2") {
        QCOMPARE(line, 3);
    }
    QVERIFY2(qGray(at(line)) < qGray(Panel),
             qPrintable(QString("row %1 is %2, not darker than the panel")
                            .arg(line)
                            .arg(at(line), 6, 16, QLatin1Char('0'))));
    QVERIFY2(qGray(at(line + 1)) > qGray(Panel),
             qPrintable(QString("row %1 is %2, not lighter than the panel")
                            .arg(line + 1)
                            .arg(at(line + 1), 6, 16, QLatin1Char('0'))));
    QCOMPARE(at(line + 2), Panel);
}

void TestApp::optionButtonsExcludeWithinTheirFrameOnly() {
    auto* lowPass = static_cast<QRadioButton*>(c("Option_LP"));
    auto* cheby = static_cast<QRadioButton*>(c("Option_Cheby"));
    auto* bessel = static_cast<QRadioButton*>(c("Option_Bessel"));
    // Click on the round indicator at the left, where every option button takes a click.
    auto click = [](QWidget* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    };
    click(lowPass);
    click(cheby);
    QVERIFY(lowPass->isChecked() && cheby->isChecked());
    click(bessel);
    QVERIFY(bessel->isChecked());
    QVERIFY(!cheby->isChecked());
    QVERIFY(lowPass->isChecked());
    click(c("Option_BS"));
    QVERIFY(!lowPass->isChecked());
    QVERIFY(bessel->isChecked());
}

void TestApp::calculateButtonsChangeNothingButFocus() {
    const QImage plotBefore = w->plotSurface().screen();
    const QImage windowBefore = w->windowSurface().screen();
    for (auto key : {Qt::Key_A, Qt::Key_D, Qt::Key_P}) {
        QTest::keyClick(w.get(), key, Qt::AltModifier);
        QTest::qWait(150); // let the button's own click animation finish
    }
    QCOMPARE(QApplication::focusWidget(), c("cmd_Phase"));
    QTest::mouseClick(c("cmd_Amplitude"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), c("cmd_Amplitude"));
    QCOMPARE(w->plotSurface().screen(), plotBefore);
    QCOMPARE(w->windowSurface().screen(), windowBefore);
    QVERIFY(w->isVisible());
}

void TestApp::closingEndsWithNoQuestion() {
    static_cast<QPushButton*>(c("cmdExit"))->click();
    QVERIFY(!w->isVisible());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->close()); // the close box: accepted at once
}

void TestApp::anotherLookKeepsTheDiagramCrosshairAndFields() {
    auto* field = static_cast<QLineEdit*>(c("txtPar(1)"));
    field->setText(QStringLiteral("12.5"));
    QWidget* plot = c("picDiagram");
    static_cast<QPushButton*>(c("cmdPlot"))->click();
    plot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plot, Qt::Key_Home);
    QVERIFY(w->keyboardCrosshair()->shown());
    const QImage legacy = w->plotSurface().screen();
    const QString xReadout = static_cast<QLabel*>(c("lblXcord"))->text();
    QVERIFY(!xReadout.isEmpty());

    // A light high-contrast look: black on white, and nothing of the legacy colours left in
    // the plot area, its copy included; the crosshair, the readouts and the field stay.
    w->applyLook(MakeHighContrastLook(Ground::Light));
    const QImage contrast = w->plotSurface().screen();
    QCOMPARE(test::countColour(contrast, 0xefefde), 0); // the legacy ground
    QCOMPARE(test::countColour(contrast, 0xff0000), 0); // curve 1's legacy red
    QVERIFY(test::countColour(contrast, 0xffffff) > 677 * 261 / 2);
    QVERIFY(w->keyboardCrosshair()->shown());
    QCOMPARE(static_cast<QLabel*>(c("lblXcord"))->text(), xReadout);
    QCOMPARE(field->text(), QStringLiteral("12.5"));
    QApplication::clipboard()->clear();
    QTest::keyClick(plot, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData())
                              .convertToFormat(QImage::Format_RGB32);
    QVERIFY(!copied.isNull());
    QCOMPARE(test::countColour(copied, 0xefefde), 0);
    QVERIFY(test::countColour(copied, 0xffffff) > copied.width() * copied.height() / 2);

    // And back: the legacy plot area as it stood, crosshair and all, pixel for pixel.
    w->applyLook(std::nullopt);
    QCOMPARE(w->plotSurface().screen(), legacy);
    QVERIFY(w->keyboardCrosshair()->shown());
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"

namespace {

// The item of the plot area's menu with that text, its access key's '&' left out.
QAction* menuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text().remove(u'&') == text) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

void TestApp::ctrlCCopiesThePictureWithoutTheCrosshair() {
    auto* plot = static_cast<SurfaceWidget*>(c("picDiagram"));
    QTest::keyClick(w.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(w->plotSurface().ScaleMode(), ScaleMode::User);
    const QImage diagram = w->plotSurface().screen().copy();
    plot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plot, Qt::Key_Right); // the keyboard crosshair, in the middle
    QVERIFY(w->keyboardCrosshair()->shown());
    const QImage shown = w->plotSurface().screen().copy();
    QVERIFY(shown != diagram);
    QApplication::clipboard()->clear();
    QTest::keyClick(plot, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasImage() && data->hasText());
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    QCOMPARE(picture.size(), QSize(677, 261));
    QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), diagram);
    // The screen keeps the crosshair, the keys go on from it, Escape restores the diagram.
    QCOMPARE(w->plotSurface().screen(), shown);
    QVERIFY(w->keyboardCrosshair()->shown());
    QTest::keyClick(plot, Qt::Key_Escape);
    QCOMPARE(w->plotSurface().screen(), diagram);
    // Ctrl+Insert is the same copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(plot, Qt::Key_Insert, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
}

void TestApp::ctrlCCopiesValuesOnlyWhileAPlotIsShown() {
    QWidget* plot = c("picDiagram");
    plot->setFocus(Qt::TabFocusReason);
    QApplication::clipboard()->clear();
    QTest::keyClick(plot, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
    QVERIFY(!QApplication::clipboard()->mimeData()->hasText()); // nothing plotted yet
    QTest::keyClick(w.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(w->plotSurface().ScaleMode(), ScaleMode::User);
    plot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plot, Qt::Key_C, Qt::ControlModifier);
    const QString text = QApplication::clipboard()->mimeData()->text();
    QVERIFY(text.startsWith("x\tcurve 1\tcurve 2\tcurve 3\n0\t1\t0\t0\n"));
    QCOMPARE(text.count(u'\n'), 678);
    // Each curve hidden afterwards changes nothing: the values are those of the plot shown.
    w->settings().curveShown[2] = 0;
    QTest::keyClick(plot, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->mimeData()->text(), text);
    // A plot with curve 2 hidden has its columns; a clear has none.
    static_cast<QPushButton*>(c("cmdPlot"))->click();
    plot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plot, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->mimeData()->text().startsWith("x\tcurve 1\tcurve 3\n"));
    static_cast<QPushButton*>(c("cmdClear"))->click();
    plot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plot, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
    QVERIFY(!QApplication::clipboard()->mimeData()->hasText());
}

void TestApp::theMenuFromTheKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestApp::theMenuFromTheKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QWidget* plot = c("picDiagram");
    PlotCopy* copy = w->plotCopy();
    QVERIFY(!copy->menu()); // nothing of it before it is wanted
    plot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plot, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QMenu* menu = copy->menu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 4);
    QAction* picture = menuItem(menu, "Copy Picture");
    QAction* values = menuItem(menu, "Copy Values");
    QAction* both = menuItem(menu, "Copy Both");
    QAction* table = menuItem(menu, "Show Values");
    QVERIFY(picture && values && both && table);
    QCOMPARE(picture->text(), QString("Copy &Picture"));
    QCOMPARE(values->text(), QString("Copy &Values"));
    QCOMPARE(both->text(), QString("Copy &Both"));
    QCOMPARE(table->text(), QString("&Show Values"));
    QCOMPARE(menu->actions().indexOf(table), 3); // after "Copy Both"
    QCOMPARE(both->shortcut(), QKeySequence(QKeySequence::Copy));
    QCOMPARE(table->shortcut(), QKeySequence(Qt::Key_T));
    QCOMPARE(menu->activeAction(), picture); // a keyboard user starts on the first item
    QVERIFY(!values->isEnabled());           // nothing plotted
    QVERIFY(!table->isEnabled());
    // The menu centres on the plot area while no crosshair is shown.
    const QPoint centre = plot->mapToGlobal(QPoint(2 + 677 / 2, 2 + 261 / 2));
    QCOMPARE(menu->pos(), centre);
    QApplication::clipboard()->clear();
    QTest::keyClick(menu, Qt::Key_P); // its access key
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
    QVERIFY(!QApplication::clipboard()->mimeData()->hasText());
    QTRY_COMPARE(QApplication::focusWidget(), plot); // back where it was

    // After a plot each item copies what it says.
    QTest::keyClick(w.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(w->plotSurface().ScaleMode(), ScaleMode::User);
    for (const auto& [access, image, text] :
         {std::tuple{Qt::Key_P, true, false}, std::tuple{Qt::Key_V, false, true},
          std::tuple{Qt::Key_B, true, true}}) {
        plot->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plot, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(values->isEnabled());
        QApplication::clipboard()->clear();
        QTest::keyClick(menu, access);
        QTRY_VERIFY(!menu->isVisible());
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->hasImage(), image);
        QCOMPARE(data->hasText(), text);
    }
}

void TestApp::aRightClickOpensTheMenuAndNeverTheCrosshair() {
    QTest::keyClick(w.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(w->plotSurface().ScaleMode(), ScaleMode::User);
    auto* plot = static_cast<SurfaceWidget*>(c("picDiagram"));
    const QImage diagram = w->plotSurface().screen().copy();
    const QPoint at(200, 100);
    QTest::mousePress(plot, Qt::RightButton, {}, at);
    QCOMPARE(w->plotSurface().screen(), diagram); // no crosshair
    QTest::mouseRelease(plot, Qt::RightButton, {}, at);
    QCOMPARE(w->plotSurface().screen(), diagram);
    QMenu* menu = w->plotCopy()->menu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), plot->mapToGlobal(at));
    QVERIFY(!menu->activeAction());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());

    // A right click while the left button holds the crosshair: no menu, and the drag goes on
    // and ends as before.
    sendMouse(plot, QEvent::MouseButtonPress, QPoint(300, 120), Qt::LeftButton);
    sendMouse(plot, QEvent::MouseMove, QPoint(310, 130), Qt::LeftButton);
    const QImage held = w->plotSurface().screen().copy();
    QVERIFY(held != diagram);
    for (const auto& [type, held] :
         {std::pair{QEvent::MouseButtonPress, Qt::LeftButton | Qt::RightButton},
          std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::LeftButton)}}) {
        const QPointF at(310.5, 130.5);
        QMouseEvent e(type, at, plot->mapToGlobal(at), Qt::RightButton, held, Qt::NoModifier);
        QApplication::sendEvent(plot, &e);
    }
    QVERIFY(!menu->isVisible());
    QCOMPARE(w->plotSurface().screen(), held);
    QApplication::clipboard()->clear();
    QTest::keyClick(plot, Qt::Key_C, Qt::ControlModifier); // Ctrl+C while the button is held
    QCOMPARE(qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData())
                 .convertToFormat(QImage::Format_RGB32),
             diagram);
    QCOMPARE(w->plotSurface().screen(), held);
    QTest::keyClick(plot, Qt::Key_Menu); // nor a menu from the keys while it is held
    QVERIFY(!menu->isVisible());
    sendMouse(plot, QEvent::MouseButtonRelease, QPoint(310, 130), Qt::NoButton);
    QCOMPARE(w->plotSurface().screen(), diagram);
    // The keys still work after it all.
    plot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plot, Qt::Key_Home);
    QVERIFY(w->keyboardCrosshair()->shown());
}
