// The plot and clear commands on real window and plot-area surfaces: the whole diagram,
// what a clear leaves, and that no curve survives a clear, whatever came before.
#include "annotate/axis_labels.h"
#include "annotate/grid.h"
#include "annotate/y_title.h"
#include "commands/commands.h"
#include "panel.h"
#include "plot/auto_scale.h"
#include "plot/plot_curves.h"

#include <QGuiApplication>
#include <QTest>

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
