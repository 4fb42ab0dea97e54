// The plot and clear commands on real window and plot-area surfaces: the whole diagram,
// what a clear leaves, and that no curve survives a clear, whatever came before.
#include "annotate/axis_labels.h"
#include "annotate/grid.h"
#include "annotate/y_title.h"
#include "commands/commands.h"
#include "commands/copy_out.h"
#include "curve_figures.h"
#include "panel.h"
#include "plot/auto_scale.h"
#include "plot/plot_curves.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTest>

#include <cmath>

using namespace telvaro;
using namespace telvaro::test;

namespace {

// Ten significant digits, the way the worked figures are printed.
QString sig10(double v) {
    return QString::number(v, 'g', 10);
}

int curvePixels(const QImage& image, const PlotSettings& s) {
    return countColour(image, s.curveColour[1]) + countColour(image, s.curveColour[2]) +
           countColour(image, s.curveColour[3]);
}

// What the plot area shows with nothing but the grid, drawn in the given scale.
QImage gridOnly(const Surface& like, const PlotSettings& s) {
    Surface pic = makePlotArea(like.pixelWidth(), like.pixelHeight());
    if (like.ScaleMode() == ScaleMode::User) {
        pic.Scale(like.ScaleLeft(), like.ScaleTop(), like.ScaleLeft() + like.ScaleWidth(),
                  like.ScaleTop() + like.ScaleHeight());
    } else {
        pic.SetScaleMode(like.ScaleMode());
    }
    DrawGrid(pic, s);
    return pic.screen();
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void plotDrawsTheWholeDiagram();
    void twoPlotsInARow();
    void plotKeepsTheWindowsText();
    void nIsTheInnerWidth_data();
    void nIsTheInnerWidth();
    void clearBeforeAnyPlot();
    void clearAfterAPlot();
    void noCurveSurvivesAClear_data();
    void noCurveSurvivesAClear();
    void commandsInTheMiddleOfADrag_data();
    void commandsInTheMiddleOfADrag();
    void pictureLeavesOutWhatLiesOver_data();
    void pictureLeavesOutWhatLiesOver();
    void valuesAreTheTracedSamples();
    void valuesFollowTheCurvesTraced_data();
    void valuesFollowTheCurvesTraced();
    void valuesInTheUsersDecimalSeparator();
    void noValuesWithoutAPlot();
};

void TestCommands::plotDrawsTheWholeDiagram() {
    Panel p;
    cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);

    // The plot area: the curves at one sample per column, the grid over them.
    PlotSettings s;
    AssignPlotDefaults(s);
    Surface pic = makePlotArea();
    pic.SetScaleMode(ScaleMode::Pixels);
    AutoScale(pic, s, s.xMin, s.xMax, 677);
    PlotCurves(pic, s, s.xMin, s.xMax, 677);
    DrawGrid(pic, s);
    QCOMPARE(p.picDiagram.screen(), pic.screen());
    QCOMPARE(countColour(p.picDiagram.persistent(), PlotBack), 677 * 261);
    QCOMPARE(p.picDiagram.ScaleMode(), ScaleMode::User);
    QCOMPARE(sig10(p.picDiagram.ScaleTop()), sig10(21.34234847));
    QCOMPARE(sig10(p.picDiagram.ScaleTop() + p.picDiagram.ScaleHeight()), sig10(-0.7400575289));
    QCOMPARE(p.picDiagram.AutoRedraw(), false);
    QCOMPARE(p.picDiagram.DrawStyle(), DrawStyle::Solid);
    QCOMPARE(p.picDiagram.ForeColor(), s.axisColour);

    // The window: the labels in the initial font, then the title placed by them.
    Surface window = makeWindow();
    DrawAxisLabels(window, pic, s);
    DrawYTitle(window, pic, s);
    QCOMPARE(p.frmMain.screen(), window.screen());
    QCOMPARE(p.frmMain.persistent(), window.screen());
    QCOMPARE(p.frmMain.FontSize(), 8.0f);
    QCOMPARE(p.settings.yLabelWidth, s.yLabelWidth);
    QVERIFY(p.settings.yLabelWidth > 0);

    // Nothing else of the settings changes.
    QCOMPARE(p.settings.xMin, 0.0);
    QCOMPARE(p.settings.xMax, 4.0);
    QCOMPARE(p.settings.gridCountX, 5);
    QCOMPARE(p.settings.gridCountY, 6);
    QCOMPARE(p.settings.yTitle, QString("Decibel"));
}

void TestCommands::twoPlotsInARow() {
    Panel p;
    cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);
    const QImage screen = p.picDiagram.screen();
    const QImage persistent = p.picDiagram.persistent();
    const double top = p.picDiagram.ScaleTop(), height = p.picDiagram.ScaleHeight();
    const QImage windowInk = inkMask(p.frmMain.screen(), WindowBack);
    const float labelWidth = p.settings.yLabelWidth;

    cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);
    QCOMPARE(p.picDiagram.screen(), screen);
    QCOMPARE(p.picDiagram.persistent(), persistent);
    QCOMPARE(p.picDiagram.ScaleTop(), top);
    QCOMPARE(p.picDiagram.ScaleHeight(), height);
    // The labels and the title are printed again over the first ones, on the same places;
    // their antialiased edges darken, but not one more pixel is inked.
    QCOMPARE(inkMask(p.frmMain.screen(), WindowBack), windowInk);
    QCOMPARE(p.settings.yLabelWidth, labelWidth);
}

void TestCommands::plotKeepsTheWindowsText() {
    Panel p;
    p.frmMain.SetCurrentX(0);
    p.frmMain.SetCurrentY(0);
    p.frmMain.Print("an earlier text");
    const QRect corner(0, 0, 200, 40);
    const QImage before = p.frmMain.screen().copy(corner);
    QVERIFY(countColour(before, WindowBack) < corner.width() * corner.height()); // ink there
    cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);
    QCOMPARE(p.frmMain.screen().copy(corner), before);
    QCOMPARE(p.frmMain.persistent().copy(corner), before);
}

void TestCommands::nIsTheInnerWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("plotsBefore");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::newRow("677 pixels") << 677 << 0 << 21.34234847 << -0.7400575289;
    QTest::newRow("677 pixels, after a plot") << 677 << 1 << 21.34234847 << -0.7400575289;
    QTest::newRow("100 pixels") << 100 << 0 << 20.87809666 << -0.7353580159;
    QTest::newRow("100 pixels, after two plots") << 100 << 2 << 20.87809666 << -0.7353580159;
}

void TestCommands::nIsTheInnerWidth() {
    QFETCH(int, width);
    QFETCH(int, plotsBefore);
    QFETCH(double, top);
    QFETCH(double, bottom);
    Panel p(width, 261);
    for (int i = 0; i < plotsBefore; ++i) {
        cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);
    }
    int red = 0, blue = 0;
    p.picDiagram.setLineObserver([&](const LineCall& c) {
        red += c.colour == p.settings.curveColour[1];
        blue += c.colour == p.settings.curveColour[2];
    });
    cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);
    // Curve 1 is traced with n segments, curve 2 with n - 1.
    QCOMPARE(red, width);
    QCOMPARE(blue, width - 1);
    QCOMPARE(sig10(p.picDiagram.ScaleTop()), sig10(top));
    QCOMPARE(sig10(p.picDiagram.ScaleTop() + p.picDiagram.ScaleHeight()), sig10(bottom));
}

void TestCommands::clearBeforeAnyPlot() {
    Panel p;
    const QImage window = p.frmMain.screen();
    cmdClear_Click(p.frmMain, p.picDiagram, p.settings);
    QCOMPARE(p.frmMain.screen(), window);
    QCOMPARE(p.frmMain.persistent(), window);
    QCOMPARE(p.picDiagram.ScaleMode(), ScaleMode::Twips);
    QCOMPARE(p.picDiagram.screen(), gridOnly(makePlotArea(), p.settings));
    QCOMPARE(countColour(p.picDiagram.persistent(), PlotBack), 677 * 261);
    QCOMPARE(p.settings.yLabelWidth, 0.0f);
}

void TestCommands::clearAfterAPlot() {
    Panel p;
    cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);
    const double left = p.picDiagram.ScaleLeft(), top = p.picDiagram.ScaleTop();
    const double width = p.picDiagram.ScaleWidth(), height = p.picDiagram.ScaleHeight();
    const float labelWidth = p.settings.yLabelWidth;
    p.frmMain.SetCurrentX(300);
    p.frmMain.SetCurrentY(300);

    cmdClear_Click(p.frmMain, p.picDiagram, p.settings);
    // The labels and the title are gone, and the window's current point is back at 0, 0.
    QCOMPARE(countColour(p.frmMain.screen(), WindowBack), 792 * 541);
    QCOMPARE(countColour(p.frmMain.persistent(), WindowBack), 792 * 541);
    QCOMPARE(p.frmMain.CurrentX(), 0.0);
    QCOMPARE(p.frmMain.CurrentY(), 0.0);
    // The plot area keeps the user scale of the plot and shows the empty grid in it.
    QCOMPARE(p.picDiagram.ScaleMode(), ScaleMode::User);
    QCOMPARE(p.picDiagram.ScaleLeft(), left);
    QCOMPARE(p.picDiagram.ScaleTop(), top);
    QCOMPARE(p.picDiagram.ScaleWidth(), width);
    QCOMPARE(p.picDiagram.ScaleHeight(), height);
    QCOMPARE(p.picDiagram.screen(), gridOnly(p.picDiagram, p.settings));
    QCOMPARE(curvePixels(p.picDiagram.screen(), p.settings), 0);
    QCOMPARE(p.settings.yLabelWidth, labelWidth);
}

void TestCommands::noCurveSurvivesAClear_data() {
    QTest::addColumn<QStringList>("steps");
    // "drag" leaves AutoRedraw on, as releasing the mouse button after a crosshair drag does.
    QTest::newRow("drag, plot, clear") << QStringList{"drag", "plot", "clear"};
    QTest::newRow("plot, drag, plot, plot, clear")
        << QStringList{"plot", "drag", "plot", "plot", "clear"};
    QTest::newRow("drag, plot, drag, plot, clear")
        << QStringList{"drag", "plot", "drag", "plot", "clear"};
    QTest::newRow("plot, drag, clear") << QStringList{"plot", "drag", "clear"};
    QTest::newRow("drag, plot, clear, drag, plot, clear")
        << QStringList{"drag", "plot", "clear", "drag", "plot", "clear"};
}

void TestCommands::noCurveSurvivesAClear() {
    QFETCH(QStringList, steps);
    Panel p;
    for (const QString& step : steps) {
        if (step == "drag") {
            p.picDiagram.SetAutoRedraw(true);
        } else if (step == "plot") {
            cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);
            // The plot itself is on the screen; the persistent image holds none of it.
            QVERIFY(countColour(p.picDiagram.screen(), p.settings.curveColour[1]) > 100);
            QCOMPARE(curvePixels(p.picDiagram.persistent(), p.settings), 0);
        } else {
            QCOMPARE(step, QString("clear"));
            cmdClear_Click(p.frmMain, p.picDiagram, p.settings);
        }
    }
    QCOMPARE(curvePixels(p.picDiagram.screen(), p.settings), 0);
    QCOMPARE(curvePixels(p.picDiagram.persistent(), p.settings), 0);
    QCOMPARE(p.picDiagram.screen(), gridOnly(p.picDiagram, p.settings));
}

void TestCommands::commandsInTheMiddleOfADrag_data() {
    QTest::addColumn<bool>("plot");
    QTest::newRow("plot") << true;
    QTest::newRow("clear after a plot") << false;
}

// An access key may run a command while the left button is held: the crosshair's XOR pen
// and dotted style are then in force on the plot area, and the diagram must not take them.
void TestCommands::commandsInTheMiddleOfADrag() {
    QFETCH(bool, plot);
    Panel plain, dragging;
    for (Panel* p : {&plain, &dragging}) {
        if (!plot) {
            cmdPlot_Click(p->frmMain, p->picDiagram, p->settings);
        }
    }
    dragging.picDiagram.SetForeColor(dragging.settings.cursorColour);
    dragging.picDiagram.SetDrawMode(DrawMode::XorPen);
    dragging.picDiagram.SetDrawStyle(DrawStyle::Dot);
    for (Panel* p : {&plain, &dragging}) {
        if (plot) {
            cmdPlot_Click(p->frmMain, p->picDiagram, p->settings);
        } else {
            cmdClear_Click(p->frmMain, p->picDiagram, p->settings);
        }
    }
    QCOMPARE(dragging.picDiagram.screen(), plain.picDiagram.screen());
    QCOMPARE(dragging.picDiagram.DrawMode(), DrawMode::CopyPen);
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"

namespace {

std::optional<TracedCurves> tracedAll(const PlotSettings& s, int n) {
    TracedCurves t{s.xMin, s.xMax, n, {}};
    for (int k = 1; k <= 3; ++k) {
        t.traced[std::size_t(k)] = s.curveShown[std::size_t(k)] != 0;
    }
    return t;
}

} // namespace

void TestCommands::pictureLeavesOutWhatLiesOver_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("dotsPerMeter");
    QTest::newRow("1") << 1.0 << QSize(677, 261) << 3780;  // 96 dpi
    QTest::newRow("2") << 2.0 << QSize(1354, 522) << 7560; // 192 dpi: 96 at the logical size
}

void TestCommands::pictureLeavesOutWhatLiesOver() {
    QFETCH(double, ratio);
    QFETCH(QSize, size);
    QFETCH(int, dotsPerMeter);
    Surface frmMain = makeWindow();
    Surface pic(677, 261, PlotBack, ratio);
    pic.setPlacement(PlotPlacement);
    PlotSettings s;
    AssignPlotDefaults(s);
    cmdPlot_Click(frmMain, pic, s);
    const QImage diagram = pic.screen().copy();
    // A dotted yellow XOR line over the diagram, as a crosshair's.
    const auto over = [&] {
        const PenSaver saved(pic);
        pic.SetDrawMode(DrawMode::XorPen);
        pic.SetDrawStyle(DrawStyle::Dot);
        pic.SetForeColor(Rgb(255, 255, 0));
        pic.Line(0.5, pic.ScaleTop(), 2.5, pic.ScaleTop() + pic.ScaleHeight());
    };
    over();
    const QImage shown = pic.screen().copy();
    QVERIFY(shown != diagram);

    const QImage picture = PlotPicture(pic, over);
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.devicePixelRatio(), ratio);
    QCOMPARE(picture.dotsPerMeterX(), dotsPerMeter);
    QCOMPARE(picture.dotsPerMeterY(), dotsPerMeter);
    QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), diagram);
    QCOMPARE(pic.screen(), shown); // the screen keeps the line
    QCOMPARE(pic.DrawMode(), DrawMode::CopyPen);

    // Without anything over it, the picture is the screen; before a plot the empty area.
    QCOMPARE(PlotPicture(pic).convertToFormat(QImage::Format_RGB32), shown);
    Surface empty(677, 261, PlotBack, ratio);
    const QImage blank = PlotPicture(empty);
    QCOMPARE(blank.size(), size);
    QCOMPARE(countColour(blank, PlotBack), size.width() * size.height());
}

void TestCommands::valuesAreTheTracedSamples() {
    Panel p;
    cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);
    const std::optional<QString> text = PlotValues(p.picDiagram, tracedAll(p.settings, 677));
    QVERIFY(text);
    QVERIFY(text->endsWith(u'\n'));
    const QStringList lines = text->chopped(1).split(u'\n');
    QCOMPARE(lines.size(), 1 + 677); // one per pixel column
    QCOMPARE(lines[0], QString("x\tcurve 1\tcurve 2\tcurve 3"));
    for (int i = 0; i < 677; ++i) {
        const QStringList cells = lines[i + 1].split(u'\t');
        QCOMPARE(cells.size(), 4);
        const double x = sampleX677(i);
        QVERIFY2(readBackNear(cells[0].toDouble(), x), qPrintable(lines[i + 1]));
        for (int k = 1; k <= 3; ++k) {
            QVERIFY2(readBackNear(cells[k].toDouble(), curveFormula(k, x)),
                     qPrintable(QString("column %1, curve %2: %3").arg(i).arg(k).arg(cells[k])));
        }
    }
    // The worked figures: x = 0 exactly, curve 2's first sample and its maximum, at i = 676.
    QCOMPARE(lines[1], QString("0\t1\t0\t0"));
    QVERIFY(readBackNear(lines[2].split(u'\t')[2].toDouble(), 0.006629428954));
    QVERIFY(std::abs(lines[677].split(u'\t')[2].toDouble() - 21.34234847) < 5e-9);
    QVERIFY(std::abs(lines[677].split(u'\t')[0].toDouble() - 3.994091500) < 5e-10);
    // Plain numbers: digits, one point, a minus, and an exponent at most.
    for (const QChar ch : *text) {
        QVERIFY2(ch.isDigit() || QString("x curve\t\n.-e").contains(ch), qPrintable(QString(ch)));
    }
}

void TestCommands::valuesFollowTheCurvesTraced_data() {
    QTest::addColumn<int>("shownMask"); // bit k-1 for curve k
    QTest::addColumn<QString>("header");
    QTest::newRow("all") << 7 << "x\tcurve 1\tcurve 2\tcurve 3";
    QTest::newRow("curve 2") << 2 << "x\tcurve 2";
    QTest::newRow("curves 1 and 3") << 5 << "x\tcurve 1\tcurve 3";
    QTest::newRow("none") << 0 << "x";
}

void TestCommands::valuesFollowTheCurvesTraced() {
    QFETCH(int, shownMask);
    QFETCH(QString, header);
    Panel p;
    for (int k = 1; k <= 3; ++k) {
        p.settings.curveShown[std::size_t(k)] = (shownMask >> (k - 1)) & 1 ? -1 : 0;
    }
    cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);
    const std::optional<QString> text = PlotValues(p.picDiagram, tracedAll(p.settings, 677));
    QVERIFY(text);
    const QStringList lines = text->chopped(1).split(u'\n');
    QCOMPARE(lines[0], header);
    const int columns = int(header.count(u'\t')) + 1;
    if (shownMask == 0) {
        QCOMPARE(lines.size(), 1); // no curve, no sample
        return;
    }
    QCOMPARE(lines.size(), 678);
    for (const QString& line : lines) {
        QCOMPARE(line.split(u'\t').size(), columns);
    }
    // Curve 3 alone among the shown in column 100: its own value there.
    if (shownMask == 5) {
        QVERIFY(
            readBackNear(lines[101].split(u'\t')[2].toDouble(), curveFormula(3, sampleX677(100))));
    }
}

void TestCommands::valuesInTheUsersDecimalSeparator() {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Panel p;
    cmdPlot_Click(p.frmMain, p.picDiagram, p.settings);
    const std::optional<QString> text = PlotValues(p.picDiagram, tracedAll(p.settings, 677));
    QLocale::setDefault(before);
    QVERIFY(text);
    const QStringList lines = text->split(u'\n');
    QVERIFY2(lines[2].startsWith("0,005908419"), qPrintable(lines[2]));
    QVERIFY(!text->contains(u'.'));
    // A German spreadsheet reads them as numbers: all digits, no grouping, to 1e-9.
    const QLocale german(QLocale::German, QLocale::Germany);
    bool ok = false;
    QVERIFY(readBackNear(german.toDouble(lines[300].split(u'\t')[1], &ok),
                         curveFormula(1, sampleX677(299))));
    QVERIFY(ok);
}

void TestCommands::noValuesWithoutAPlot() {
    Panel p;
    QVERIFY(!PlotValues(p.picDiagram, std::nullopt));
}
