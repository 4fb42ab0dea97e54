// The main window on the offscreen platform: every control of the layout table, the tab
// chain, placement, start-up, the access keys and the commands they run.
#include "app/layout.h"
#include "app/main_window.h"
#include "app/placement.h"
#include "pixels.h"
#include "surface/surface_widget.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace telvaro;
using telvaro::test::countColour;

namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

const ControlSpec& tableRow(const QString& name) {
    for (const ControlSpec& c : FormLayout()) {
        if (ObjectName(c) == name) {
            return c;
        }
    }
    qFatal("no control %s", qPrintable(name));
}

Colour rgbOf(const QColor& c) {
    return Rgb(c.red(), c.green(), c.blue());
}

} // namespace

class TestApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlOfTheTable_data();
    void everyControlOfTheTable();
    void windowAsCreatedAndLoaded();
    void tabChainFollowsTabIndices();
    void placement_data();
    void placement();
    void startUpFocusTintAndFirstGrid();
    void activateDrawsTheGridOnce();
    void accessKeysRunTheCommands();
    void plotInTheRealWindowHasTheWorkedScale();
    void plotAreaDescriptionFollowsTheCommands_data();
    void plotAreaDescriptionFollowsTheCommands();
    void optionButtonsExcludeWithinTheirFrameOnly();
    void calculateButtonsChangeNothingButFocus();
    void closingEndsWithNoQuestion();

private:
    std::unique_ptr<frmMain> w;
    QWidget* c(const char* name) { return w->control(QString::fromLatin1(name)); }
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

void TestApp::everyControlOfTheTable_data() {
    QTest::addColumn<QString>("name");
    for (const ControlSpec& c : FormLayout()) {
        QTest::newRow(qPrintable(ObjectName(c))) << ObjectName(c);
    }
}

void TestApp::everyControlOfTheTable() {
    QFETCH(QString, name);
    const ControlSpec& s = tableRow(name);
    QWidget* widget = w->control(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), text(s.container));
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());

    // Places are in the container's twips, measured from its inner top-left corner.
    const int inner = s.container == "picDiagram" ? 2 : 0;
    QCOMPARE(widget->pos(), QPoint(inner + s.left / 15, inner + s.top / 15));
    if (s.look != Look::Readout) { // the readout labels size themselves to their text
        QCOMPARE(widget->size(), QSize(s.width / 15, s.height / 15));
    }

    const QString caption = text(s.caption);
    const QPalette pal = widget->palette();
    switch (s.kind) {
    case Kind::Frame:
        QVERIFY(qobject_cast<QGroupBox*>(widget));
        QCOMPARE(static_cast<QGroupBox*>(widget)->title(), caption);
        break;
    case Kind::OptionButton:
        QVERIFY(qobject_cast<QRadioButton*>(widget));
        QCOMPARE(static_cast<QRadioButton*>(widget)->text(), caption);
        QVERIFY(!static_cast<QRadioButton*>(widget)->isChecked());
        break;
    case Kind::CommandButton:
        QVERIFY(qobject_cast<QPushButton*>(widget));
        QCOMPARE(static_cast<QPushButton*>(widget)->text(), caption);
        QVERIFY(!static_cast<QPushButton*>(widget)->isDefault());
        break;
    case Kind::Label:
        QVERIFY(qobject_cast<QLabel*>(widget));
        QCOMPARE(static_cast<QLabel*>(widget)->text(), caption);
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
        break;
    case Kind::TextBox: {
        auto* field = qobject_cast<QLineEdit*>(widget);
        QVERIFY(field);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        break;
    }
    case Kind::PictureBox:
        QVERIFY(qobject_cast<SurfaceWidget*>(widget));
        break;
    case Kind::Image: {
        auto* image = qobject_cast<QLabel*>(widget);
        QVERIFY(image);
        QCOMPARE(image->pixmap().size(), QSize(43, 32));
        break;
    }
    }

    switch (s.look) {
    case Look::Panel:
    case Look::PanelLabel:
        QCOMPARE(rgbOf(pal.color(QPalette::Window)), Rgb(192, 192, 192));
        QCOMPARE(rgbOf(pal.color(QPalette::WindowText)), Rgb(0, 0, 128));
        QVERIFY(widget->autoFillBackground());
        break;
    case Look::Field:
        // Field 0 has the focus and with it the tint; the others rest.
        QCOMPARE(rgbOf(pal.color(QPalette::Base)),
                 s.index == 0 ? Rgb(211, 240, 254) : Rgb(239, 239, 222));
        break;
    case Look::Readout:
        QCOMPARE(rgbOf(pal.color(QPalette::WindowText)), Rgb(0, 0, 192));
        QVERIFY(!widget->autoFillBackground());
        QVERIFY(widget->font().bold());
        QVERIFY(static_cast<QLabel*>(widget)->text().isEmpty());
        break;
    case Look::AxisTitle:
        QCOMPARE(rgbOf(pal.color(QPalette::WindowText)), Rgb(0, 0, 128));
        QVERIFY(!widget->autoFillBackground());
        QCOMPARE(widget->font().pixelSize(), 16); // 12 points at 96 dpi
        break;
    default:
        break;
    }
    if (s.look != Look::AxisTitle) {
        QCOMPARE(widget->font().pixelSize(), 11); // 8.25 points at 96 dpi
        QCOMPARE(widget->font().bold(), s.look == Look::Readout);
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
    QCOMPARE(c("picDiagram")->accessibleName(), QString("Plot area"));
    QCOMPARE(c("txtPar(1)")->accessibleName(), QString("Filter Sections (N)"));

    // A larger window shows its background beyond the controls, and nothing moves.
    const QPoint plotAt = c("picDiagram")->pos();
    w->resize(1200, 900);
    QCoreApplication::processEvents();
    QCOMPARE(c("picDiagram")->pos(), plotAt);
    const QImage shown = w->grab().toImage();
    const qreal dpr = shown.devicePixelRatio();
    QCOMPARE(shown.pixel(int(1100 * dpr), int(800 * dpr)) & 0xffffffu, Rgb(192, 192, 192));
}

void TestApp::tabChainFollowsTabIndices() {
    // In ascending tab index; each group of option buttons is one stop, entered at its
    // lowest tab index while none is selected, as Qt does for exclusive groups.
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

void TestApp::startUpFocusTintAndFirstGrid() {
    QCOMPARE(QApplication::focusWidget(), c("txtPar(0)"));
    const Surface& pic = w->plotSurface();
    // The first grid, in twips: dotted lines inside the area, no bottom ticks.
    QVERIFY(countColour(pic, Rgb(80, 80, 80)) > 500);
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
    QTRY_VERIFY(countColour(pic, Rgb(255, 0, 0)) > 0);
    QVERIFY(countColour(pic, Rgb(0, 0, 255)) > 0);
    QVERIFY(countColour(pic, Rgb(0, 192, 192)) > 0);
    QVERIFY(countColour(w->windowSurface(), Rgb(0, 0, 128)) > 0); // labels and title
    QCOMPARE(QApplication::focusWidget(), c("cmdPlot"));          // an access key moves the focus

    QTest::keyClick(w.get(), Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(countColour(pic, Rgb(255, 0, 0)), 0);
    QCOMPARE(countColour(pic, Rgb(0, 0, 255)), 0);
    QCOMPARE(countColour(w->windowSurface(), Rgb(0, 0, 128)), 0);
    QVERIFY(countColour(pic, Rgb(80, 80, 80)) > 500); // the empty grid is back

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

void TestApp::plotAreaDescriptionFollowsTheCommands_data() {
    QTest::addColumn<QList<int>>("hidden");  // curves switched off before the commands
    QTest::addColumn<int>("recoloured");     // a curve given (18, 171, 180), or 0
    QTest::addColumn<QString>("locale");     // the default locale while they run
    QTest::addColumn<QStringList>("clicks"); // the buttons pressed, in order
    QTest::addColumn<QString>("description");
    const QString all = "Curves 1 red, 2 blue, 3 teal; x 0.00 to 4.00; y -0.74 to 21.34";
    const QString empty = "Empty grid, nothing plotted";
    QTest::newRow("before any plot") << QList<int>{} << 0 << "C" << QStringList{} << empty;
    QTest::newRow("after the default plot")
        << QList<int>{} << 0 << "C" << QStringList{"cmdPlot"} << all;
    QTest::newRow("two plots") << QList<int>{} << 0 << "C" << QStringList{"cmdPlot", "cmdPlot"}
                               << all;
    QTest::newRow("curve 2 hidden") << QList<int>{2} << 0 << "C" << QStringList{"cmdPlot"}
                                    << "Curves 1 red, 3 teal; x 0.00 to 4.00; y -0.74 to 16.47";
    QTest::newRow("curve 1 hidden") << QList<int>{1} << 0 << "C" << QStringList{"cmdPlot"}
                                    << "Curves 2 blue, 3 teal; x 0.00 to 4.00; y -0.41 to 21.34";
    QTest::newRow("no curve shown") << QList<int>{1, 2, 3} << 0 << "C" << QStringList{"cmdPlot"}
                                    << "No curves; x 0.00 to 4.00; y 0.00 to 2.00";
    QTest::newRow("a colour without a name")
        << QList<int>{} << 2 << "C" << QStringList{"cmdPlot"}
        << "Curves 1 red, 2 #12ABB4, 3 teal; x 0.00 to 4.00; y -0.74 to 21.34";
    QTest::newRow("comma locale")
        << QList<int>{} << 0 << "de_DE" << QStringList{"cmdPlot"}
        << "Curves 1 red, 2 blue, 3 teal; x 0,00 to 4,00; y -0,74 to 21,34";
    QTest::newRow("after a clear")
        << QList<int>{} << 0 << "C" << QStringList{"cmdPlot", "cmdClear"} << empty;
    QTest::newRow("clear before any plot")
        << QList<int>{} << 0 << "C" << QStringList{"cmdClear"} << empty;
    QTest::newRow("plot after a clear")
        << QList<int>{} << 0 << "C" << QStringList{"cmdPlot", "cmdClear", "cmdPlot"} << all;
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
    QCOMPARE(plot->text(QAccessible::Name), QString("Plot area"));
    QCOMPARE(plot->text(QAccessible::Description), description);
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

QTEST_MAIN(TestApp)
#include "tst_app.moc"
