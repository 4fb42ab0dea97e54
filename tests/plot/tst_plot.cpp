// Plot settings, the demo curves, the auto-scaling and the curve tracing against the
// worked figures, on a real raster surface.
#include "plot/auto_scale.h"
#include "plot/curves.h"
#include "plot/plot_curves.h"
#include "plot/plot_settings.h"
#include "plot/sampling.h"
#include "plot/traced_samples.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <cstddef>
#include <vector>

using namespace telvaro;

namespace {

// Differs from the three curve colours, so a pixel found in one of those colours can only come
// from a trace.
constexpr Colour Back = Rgb(239, 239, 222);

// Ten significant digits, the way the worked figures are printed.
QString sig10(double v) {
    // The 'g' format drops trailing zeros, so 4.100546300 becomes 4.1005463. That does no harm,
    // because both sides of a comparison go through here.
    return QString::number(v, 'g', 10);
}

// A macro rather than a function, so that a failure is reported at the caller's line and returns
// from the caller's test function.
#define COMPARE_10(actual, expected) QCOMPARE(sig10(actual), sig10(expected))

// Bit k - 1 of the mask shows curve k: 0b101 shows curves 1 and 3 and hides curve 2. Without an
// argument all three are shown.
PlotSettings defaults(int shownMask = 0b111) {
    PlotSettings s;
    AssignPlotDefaults(s);
    for (int k = 1; k <= 3; ++k) {
        // Shown is stored as -1, not 1, the same value that AssignPlotDefaults gives.
        s.curveShown[k] = (shownMask >> (k - 1)) & 1 ? -1 : 0;
    }
    return s;
}

struct Segment {
    double x1, y1, x2, y2;
};

// The Line calls of one trace, grouped by the pen colour they were drawn in.
struct Recording {
    // Runs parallel to curves: colours[i] is the pen of the segments in curves[i].
    std::vector<Colour> colours;
    std::vector<std::vector<Segment>> curves;
    // The observer keeps a pointer to this object, so the recording must stay alive and in place
    // while lines are drawn on the surface.
    void attach(Surface& s) {
        s.setLineObserver([this](const LineCall& c) {
            // A group opens whenever the colour differs from the previous line's. A colour that
            // came back later would open a second group, so comparing the colours list also proves
            // that each curve is drawn in one go and in order.
            if (colours.empty() || colours.back() != c.colour) {
                colours.push_back(c.colour);
                curves.emplace_back();
            }
            curves.back().push_back({c.x1, c.y1, c.x2, c.y2});
        });
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data first fills the table from
// which its partner fetches one row per run. Each test builds its own surface and settings, so
// none depends on another having run.
class TestPlot : public QObject {
    Q_OBJECT
private slots:
    void settingsBeforeAndAfterDefaults();
    void curveValues_data();
    void curveValues();
    void curvesAreExactAtZero();
    void autoScale_data();
    void autoScale();
    void autoScaleNeverLeavesAZeroHeight_data();
    void autoScaleNeverLeavesAZeroHeight();
    void plotCurvesTracesEachShownCurve_data();
    void plotCurvesTracesEachShownCurve();
    void plotCurvesLeavesThePenAlone();
    void plotCurvesWithNoCurveShown();
    void tracedSampleInAColumn_data();
    void tracedSampleInAColumn();
};

void TestPlot::settingsBeforeAndAfterDefaults() {
    // Layout checks made at compile time: a reordered or resized member stops the build. Only the
    // order within each pair is fixed, not that the two are neighbours.
    static_assert(offsetof(PlotSettings, cursorLastX) < offsetof(PlotSettings, cursorLastY));
    static_assert(offsetof(PlotSettings, cursorLastY) < offsetof(PlotSettings, xMin));
    static_assert(offsetof(PlotSettings, xMax) < offsetof(PlotSettings, curveShown));
    static_assert(offsetof(PlotSettings, curveColour) < offsetof(PlotSettings, axisColour));
    static_assert(offsetof(PlotSettings, cursorColour) < offsetof(PlotSettings, gridCountX));
    static_assert(offsetof(PlotSettings, yTitle) < offsetof(PlotSettings, yLabelWidth));
    static_assert(sizeof(PlotSettings::xMin) == 8 && sizeof(PlotSettings::cursorLastX) == 4);
    static_assert(sizeof(PlotSettings::curveShown[0]) == 4 &&
                  sizeof(PlotSettings::gridCountX) == 4);

    // A new PlotSettings must be all zero and empty before the defaults are assigned.
    PlotSettings s;
    QCOMPARE(s.xMin, 0.0);
    QCOMPARE(s.xMax, 0.0);
    for (int k = 0; k <= 6; ++k) {
        QCOMPARE(s.curveShown[k], 0);
        QCOMPARE(s.curveColour[k], Colour(0));
    }
    QCOMPARE(s.gridCountX, 0);
    QVERIFY(s.yTitle.isEmpty());

    // Set before the defaults are assigned, so that the checks at the end can tell a kept value
    // from a reset one.
    s.cursorLastX = 12.5f;
    s.yLabelWidth = 300.0f;
    AssignPlotDefaults(s);
    QCOMPARE(s.xMin, 0.0);
    QCOMPARE(s.xMax, 4.0);
    for (int k = 1; k <= 3; ++k) {
        QCOMPARE(s.curveShown[k], -1);
    }
    // Only entries 1 to 3 stand for curves; the neighbours on both sides must stay untouched.
    QCOMPARE(s.curveShown[0], 0);
    QCOMPARE(s.curveShown[4], 0);
    QCOMPARE(s.curveColour[1], Rgb(255, 0, 0));
    QCOMPARE(s.curveColour[2], Rgb(0, 0, 255));
    QCOMPARE(s.curveColour[3], Rgb(0, 192, 192));
    QCOMPARE(s.axisColour, Rgb(0, 0, 0));
    QCOMPARE(s.gridColour, Rgb(80, 80, 80));
    QCOMPARE(s.cursorColour, Rgb(255, 255, 0));
    QCOMPARE(s.gridCountX, 5);
    QCOMPARE(s.gridCountY, 6);
    QCOMPARE(s.yTitle, QString("Decibel"));
    // What the running program has gathered is not the defaults' to reset.
    QCOMPARE(s.cursorLastX, 12.5f);
    QCOMPARE(s.yLabelWidth, 300.0f);
}

void TestPlot::curveValues_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("c1");
    QTest::addColumn<double>("c2");
    QTest::addColumn<double>("c3");
    QTest::newRow("0.5") << 0.5 << -0.7397423716 << 0.5048565149 << 0.3913701331;
    QTest::newRow("1") << 1.0 << 1.962172288 << 0.6274280497 << 0.7225865031;
    QTest::newRow("2") << 2.0 << 4.859886001 << 4.100546300 << 3.479459125;
    QTest::newRow("4") << 4.0 << 16.55269238 << 21.42328982 << 15.22293501;
    QTest::newRow("-1") << -1.0 << 1.958172285 << 1.372575950 << 1.277417497;
}

void TestPlot::curveValues() {
    QFETCH(double, x);
    QFETCH(double, c1);
    QFETCH(double, c2);
    QFETCH(double, c3);
    COMPARE_10(Curve1(x), c1);
    COMPARE_10(Curve2(x), c2);
    COMPARE_10(Curve3(x), c3);
}

void TestPlot::curvesAreExactAtZero() {
    QCOMPARE(Curve1(0.0), 1.0);
    // QCOMPARE allows doubles a tiny relative difference, but against 0.0 that allowance is nil,
    // so only a true zero passes.
    QCOMPARE(Curve2(0.0), 0.0);
    QCOMPARE(Curve3(0.0), 0.0);
}

void TestPlot::autoScale_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("shown");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("step");
    // The step is a 32-bit number: 4 / 100 comes out as 0.03999999911, not 0.04. The top is curve
    // 2 at sample 676, not its higher value 21.42328982 at x = 4, because the scan stops before
    // sample n.
    QTest::newRow("all, n = 677") << 677 << 0b111 << 21.34234847 << -0.7400575289 << 0.005908419378;
    QTest::newRow("all, n = 100") << 100 << 0b111 << 20.87809666 << -0.7353580159 << 0.03999999911;
    // With n = 2 only x = 2 is scanned, giving 3.479459125. The bottom is the seed, Curve1(0) = 1,
    // although curve 3 is hidden curve 1's neighbour and is itself 0 at x = 0: sample 0 is not
    // scanned.
    QTest::newRow("curve 3, n = 2: the seed counts") << 2 << 0b100 << 3.479459125 << 1.0 << 2.0;
    QTest::newRow("all, n = 2") << 2 << 0b111 << 4.859886001 << 1.0 << 2.0;
    QTest::newRow("curve 2, n = 677")
        << 677 << 0b010 << 21.34234847 << 0.006629428954 << 0.005908419378;
}

void TestPlot::autoScale() {
    QFETCH(int, n);
    QFETCH(int, shown);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(double, step);
    COMPARE_10(double(SampleStep(0.0, 4.0, n)), step);
    Surface pic(677, 261, Back);
    // Starts from another mode, so that the check for User below proves AutoScale made the change.
    pic.SetScaleMode(ScaleMode::Pixels);
    const PlotSettings s = defaults(shown);
    AutoScale(pic, s, s.xMin, s.xMax, n);
    QCOMPARE(pic.ScaleMode(), ScaleMode::User);
    QCOMPARE(pic.ScaleLeft(), 0.0);
    QCOMPARE(pic.ScaleWidth(), 4.0);
    COMPARE_10(pic.ScaleTop(), top);
    // ScaleHeight is negative because y grows upwards, so top plus height is the bottom:
    // 21.34234847 - 22.0824060 gives -0.7400575.
    COMPARE_10(pic.ScaleTop() + pic.ScaleHeight(), bottom);
    // The settings are read, never written.
    QCOMPARE(s.xMax, 4.0);
}

void TestPlot::autoScaleNeverLeavesAZeroHeight_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("shown");
    QTest::addColumn<double>("xMin");
    // With n = 1 there is no sample between the first and the last, so highest and lowest are both
    // the seed and the height would be 0 unless widened.
    QTest::newRow("n = 1") << 1 << 0b111 << 0.0;
    QTest::newRow("n = 0") << 0 << 0b111 << 0.0;
    QTest::newRow("n negative") << -5 << 0b111 << 0.0;
    QTest::newRow("no curve shown") << 677 << 0 << 0.0;
    QTest::newRow("no curve, far seed") << 677 << 0 << 1e3;
}

void TestPlot::autoScaleNeverLeavesAZeroHeight() {
    QFETCH(int, n);
    QFETCH(int, shown);
    QFETCH(double, xMin);
    Surface pic(677, 261, Back);
    PlotSettings s = defaults(shown);
    s.xMin = xMin;
    s.xMax = xMin + 4;
    AutoScale(pic, s, s.xMin, s.xMax, n);
    const double seed = Curve1(xMin);
    QVERIFY(std::isfinite(pic.ScaleHeight()));
    QVERIFY(pic.ScaleHeight() < 0);
    // The seed must lie strictly inside the scale, not on its edge, or a line at that height could
    // not be relied on to show.
    QVERIFY(pic.ScaleTop() > seed);
    QVERIFY(pic.ScaleTop() + pic.ScaleHeight() < seed);
    // A scale that works: the curves and a grid line can be drawn in it.
    pic.SetForeColor(Rgb(255, 0, 0));
    pic.Line(s.xMin, seed, s.xMax, seed);
    // Row 130 is the middle of 261 rows, so this also needs the scale to be widened equally above
    // and below the seed. The column is just one that the line crosses.
    QCOMPARE(pic.screenPixel(300, 130), Rgb(255, 0, 0));
    // Nothing is checked afterwards: the call only has to return, even for a count of zero or
    // less.
    PlotCurves(pic, s, s.xMin, s.xMax, n);
}

void TestPlot::plotCurvesTracesEachShownCurve_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("segments");
    QTest::addColumn<QList<double>>("lastX");
    QTest::addColumn<QList<double>>("lastY");
    // Curve 1 is traced through sample n and the others through n - 1, hence 677 segments against
    // 676. Sample 677 lies at 3.999999919 rather than 4 because the 32-bit step is slightly short.
    QTest::newRow("n = 677") << 677 << QList<int>{677, 676, 676}
                             << QList<double>{3.999999919, 3.994091500, 3.994091500}
                             << QList<double>{16.55269128, 21.34234847, 15.16066708};
    QTest::newRow("n = 2") << 2 << QList<int>{2, 1, 1} << QList<double>{4, 2, 2}
                           << QList<double>{16.55269238, 4.100546300, 3.479459125};
}

void TestPlot::plotCurvesTracesEachShownCurve() {
    QFETCH(int, n);
    QFETCH(QList<int>, segments);
    QFETCH(QList<double>, lastX);
    QFETCH(QList<double>, lastY);
    Surface pic(677, 261, Back);
    const PlotSettings s = defaults();
    AutoScale(pic, s, s.xMin, s.xMax, n);
    Recording rec;
    rec.attach(pic);
    PlotCurves(pic, s, s.xMin, s.xMax, n);

    QCOMPARE(rec.colours,
             (std::vector<Colour>{s.curveColour[1], s.curveColour[2], s.curveColour[3]}));
    // The curves' values at x = 0, where each trace must begin.
    const double firstY[] = {1, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const auto& c = rec.curves[k];
        QCOMPARE(int(c.size()), segments[k]);
        QCOMPARE(c.front().x1, 0.0);
        QCOMPARE(c.front().y1, firstY[k]);
        // 32-bit coordinates, and one polyline: each segment starts where the last ended.
        QCOMPARE(c.back().x2, double(float(lastX[k])));
        QCOMPARE(c.back().y2, double(float(lastY[k])));
        for (std::size_t i = 0; i < c.size(); ++i) {
            // Narrowing to 32 bits and back must change nothing; a coordinate passed with full
            // double precision would fail here.
            QCOMPARE(double(float(c[i].x2)), c[i].x2);
            QCOMPARE(double(float(c[i].y2)), c[i].y2);
            if (i > 0) {
                QCOMPARE(c[i].x1, c[i - 1].x2);
                QCOMPARE(c[i].y1, c[i - 1].y2);
            }
        }
    }
    if (n == 2) {
        // The sample at x = 2, which the checks of the first and last points do not cover.
        COMPARE_10(rec.curves[0][0].y2, double(float(4.859886001)));
    }
    // On the raster: every curve colour is there, and curve 1 reaches the last column.
    int red = 0, blue = 0, cyan = 0;
    bool redAtRightEdge = false;
    for (int y = 0; y < 261; ++y) {
        for (int x = 0; x < 677; ++x) {
            const Colour c = pic.screenPixel(x, y);
            red += c == s.curveColour[1];
            blue += c == s.curveColour[2];
            cyan += c == s.curveColour[3];
            redAtRightEdge |= x == 676 && c == s.curveColour[1];
        }
    }
    QVERIFY(red > 0 && blue > 0 && cyan > 0);
    // With n = 2 the scale was made from x = 2 alone, so its top is 4.859886001, and the segment
    // on to 16.55269238 at x = 4 leaves the picture at once.
    QCOMPARE(redAtRightEdge, n == 677); // with n = 2 curve 1 leaves through the top
    // The current point stays at the end of the last line drawn, which belongs to curve 3.
    QCOMPARE(pic.CurrentX(), double(float(lastX[2])));
}

void TestPlot::plotCurvesLeavesThePenAlone() {
    Surface pic(677, 261, Back);
    const PlotSettings s = defaults();
    AutoScale(pic, s, s.xMin, s.xMax, 677);
    pic.SetDrawWidth(4);
    pic.SetDrawMode(DrawMode::XorPen);
    pic.SetDrawStyle(DrawStyle::Dot);
    pic.SetAutoRedraw(true);
    PlotCurves(pic, s, s.xMin, s.xMax, 677);
    // The width is the exception: PlotCurves sets it to 1, while mode, style and AutoRedraw keep
    // the values given above.
    QCOMPARE(pic.DrawWidth(), std::int16_t(1));
    QCOMPARE(pic.DrawMode(), DrawMode::XorPen);
    QCOMPARE(pic.DrawStyle(), DrawStyle::Dot);
    QVERIFY(pic.AutoRedraw());
    QCOMPARE(pic.ForeColor(), s.curveColour[3]);
    QCOMPARE(pic.persistent(), pic.screen()); // drawn with AutoRedraw on: into both
}

void TestPlot::plotCurvesWithNoCurveShown() {
    Surface pic(677, 261, Back);
    const PlotSettings s = defaults(0);
    AutoScale(pic, s, s.xMin, s.xMax, 677);
    // Distinctive values, so that any move of the current point or change of pen shows below.
    pic.SetCurrentX(1.25);
    pic.SetCurrentY(-3.5);
    pic.SetDrawWidth(3);
    pic.SetForeColor(Rgb(1, 2, 3));
    int lines = 0;
    pic.setLineObserver([&](const LineCall&) { ++lines; });
    const QImage before = pic.screen();
    PlotCurves(pic, s, s.xMin, s.xMax, 677);
    QCOMPARE(lines, 0);
    QCOMPARE(pic.screen(), before);
    QCOMPARE(pic.CurrentX(), 1.25);
    QCOMPARE(pic.CurrentY(), -3.5);
    // The width is set even when nothing is drawn, whereas the colour changes only for a curve
    // that is shown.
    QCOMPARE(pic.DrawWidth(), std::int16_t(1));
    QCOMPARE(pic.ForeColor(), Rgb(1, 2, 3));
}

void TestPlot::tracedSampleInAColumn_data() {
    QTest::addColumn<int>("width"); // of the surface, in pixels
    QTest::addColumn<int>("n");     // samples of the tracing
    QTest::addColumn<int>("shown"); // curves shown, one bit each
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("value"); // NAN: no sample drawn in that column
    // NaN equals nothing, itself included, so the test has to recognise it with std::isnan.
    const double none = std::nan("");
    // n = 677 on 677 columns: sample i is drawn in column i.
    QTest::newRow("curve 1 at its minimum, sample 84")
        << 677 << 677 << 0b111 << 1 << 84 << -0.7400575289;
    QTest::newRow("curve 2 at its maximum, sample 676")
        << 677 << 677 << 0b111 << 2 << 676 << 21.34234847;
    QTest::newRow("curve 3's last sample") << 677 << 677 << 0b111 << 3 << 676 << 15.16066708;
    // Curve 1's samples 676 and 677 (x = 3.999999919, 16.55269128) both fall in the last
    // column; the first of them is the one in that column.
    QTest::newRow("curve 1 in the last column, sample 676")
        << 677 << 677 << 0b111 << 1 << 676 << 16.47252642;
    QTest::newRow("curve 1 at x = 0") << 677 << 677 << 0b111 << 1 << 0 << 1.0;
    QTest::newRow("curve 2 at x = 0") << 677 << 677 << 0b111 << 2 << 0 << 0.0;
    QTest::newRow("a hidden curve") << 677 << 677 << 0b101 << 2 << 338 << none;
    // n = 2 on 2 columns: samples 1 (x = 2) and, for curve 1, 2 (x = 4) in column 1.
    QTest::newRow("n = 2, curve 1, column 1") << 2 << 2 << 0b111 << 1 << 1 << 4.859886001;
    // On 2 columns x = 2 falls at 2 / 4 * 2 = 1.
    QTest::newRow("n = 2, curve 2, column 1") << 2 << 2 << 0b111 << 2 << 1 << 4.100546300;
    // n = 2 on 4 columns: samples in columns 0, 2 and (curve 1's x = 4, on the far edge) 3.
    QTest::newRow("n = 2 on 4 columns, column 1") << 4 << 2 << 0b111 << 1 << 1 << none;
    QTest::newRow("n = 2 on 4 columns, column 2") << 4 << 2 << 0b111 << 1 << 2 << 4.859886001;
    QTest::newRow("n = 2 on 4 columns, curve 1 at the edge")
        << 4 << 2 << 0b111 << 1 << 3 << 16.55269238;
    // Curve 3 ends at sample n - 1, x = 2, so column 3 stays empty where curve 1 has its extra
    // sample.
    QTest::newRow("n = 2 on 4 columns, curve 3 stops short") << 4 << 2 << 0b111 << 3 << 3 << none;
}

void TestPlot::tracedSampleInAColumn() {
    QFETCH(int, width);
    QFETCH(int, n);
    QFETCH(int, shown);
    QFETCH(int, curve);
    QFETCH(int, column);
    QFETCH(double, value);
    Surface pic(width, 100, Back);
    const PlotSettings s = defaults(shown);
    // No curve is drawn here; the lookup works from the surface's scale and the tracing's
    // settings.
    pic.Scale(s.xMin, 25, s.xMax, -5); // the x range across the width, as a plot sets it
    const std::optional<float> got = TracedSampleInColumn(pic, TracedBy(s, n), curve, column);
    if (std::isnan(value)) {
        // value_or keeps the message buildable when the result is empty, which is the passing
        // case.
        QVERIFY2(!got, qPrintable(QString("found %1").arg(got.value_or(0))));
    } else {
        // Must come before the dereference: on an empty result it fails and returns.
        QVERIFY(got);
        QCOMPARE(*got, float(value)); // the value as the tracing handed it to the surface
    }
}

// Supplies main. The include after it is needed because the Q_OBJECT class is defined in a source
// file, not a header.
QTEST_MAIN(TestPlot)
#include "tst_plot.moc"
