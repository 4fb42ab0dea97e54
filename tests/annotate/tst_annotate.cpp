// The grid, the axis value labels and the axis title, checked on the pixels of real
// window and plot-area surfaces.
#include "annotate/axis_labels.h"
#include "annotate/grid.h"
#include "annotate/label_text.h"
#include "annotate/y_title.h"
#include "panel.h"
#include "plot/auto_scale.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace telvaro;
using namespace telvaro::test;

namespace {

// The pixel that i / divisions of the extent falls in; the far edge is the last pixel.
int fractionPixel(int i, int divisions, int extent) {
    // At 677 pixels and 4 divisions, i = 1 gives 169.25 and so pixel 169, while i = 4 gives 677,
    // which the minimum pulls back to 676. The 1e-6 keeps a quotient a rounding error below a
    // whole number from falling into the pixel before.
    return std::min(extent - 1, int(std::floor(double(i) * extent / divisions + 1e-6)));
}

// Puts the plot area into one of the scales the grid is drawn in.
void applyScale(Surface& pic, const QString& scale, const PlotSettings& settings) {
    if (scale == "auto") {
        pic.SetScaleMode(ScaleMode::Pixels);
        // The mode is set to pixels first; the samples are as many as the surface is pixels wide,
        // so this works for sizes other than 677 too.
        AutoScale(pic, settings, settings.xMin, settings.xMax, pic.pixelWidth());
    } else if (scale == "pixels") {
        pic.SetScaleMode(ScaleMode::Pixels);
    } else if (scale == "user, y up") {
        // The corners run from y = 100 at the top to y = 50 at the bottom, so ScaleHeight is -50
        // and y grows upward.
        pic.Scale(10, 100, 14, 50);
    } else if (scale == "user, y down") {
        // Here y runs from -5 at the top to 10 at the bottom, a height of +15, so y grows
        // downward.
        pic.Scale(-2, -5, 6, 10);
    } else {
        // A scale name that no branch knows fails here. QCOMPARE returns from this helper only, so
        // the calling test still runs on, already marked as failed.
        QCOMPARE(scale, QString("twips")); // the initial scale, as the surface starts
    }
}

// Sets the plot area's scale from (x1, y1, x2, y2), or auto-scales it at 677 samples.
void applyScale(Surface& pic, const QList<double>& scale, const PlotSettings& settings) {
    // An empty list selects auto-scaling; any other list must hold four numbers, since all four
    // are read without a check.
    if (scale.isEmpty()) {
        pic.SetScaleMode(ScaleMode::Pixels);
        AutoScale(pic, settings, settings.xMin, settings.xMax, 677);
    } else {
        pic.Scale(scale[0], scale[1], scale[2], scale[3]);
    }
}

} // namespace

// Qt Test runs the slots in the order declared and calls each one once for every row of its _data
// slot. Each test builds its own Panel, so the default locale is the state that could leak from
// one row to the next.
class TestAnnotate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void gridLinesAndTicks_data();
    void gridLinesAndTicks();
    void gridTwiceIsGridOnce_data();
    void gridTwiceIsGridOnce();
    void gridLeavesPenAndPersistence_data();
    void gridLeavesPenAndPersistence();

    void labelText_data();
    void labelText();
    void labelsTextsAndPlaces_data();
    void labelsTextsAndPlaces();
    void yLabelWidthIsTheWidestYLabel_data();
    void yLabelWidthIsTheWidestYLabel();
    void yLabelWidthNeverShrinks();

    void titleStacksDownward_data();
    void titleStacksDownward();
    void emptyTitlePrintsNothing();

private:
    // The default locale from before the first test; it is process-wide, and the label tests
    // replace it.
    QLocale startLocale_;
};

void TestAnnotate::initTestCase() {
    // A default-constructed QLocale is a copy of the current default locale, so this must run
    // before a test sets another.
    startLocale_ = QLocale();
}

void TestAnnotate::cleanup() {
    // Runs after each data row, also when a QCOMPARE has left the test early, which a reset at the
    // end of the test body would miss.
    QLocale::setDefault(startLocale_);
}

// yUp states the direction of y in the named scale; it decides whether bottom ticks are expected
// on the pixels. The sizes vary so that the fractions of the extent round differently.
void TestAnnotate::gridLinesAndTicks_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<bool>("yUp");
    QTest::newRow("auto-scaled, layout size") << QSize(677, 261) << "auto" << true;
    QTest::newRow("auto-scaled, small") << QSize(300, 120) << "auto" << true;
    QTest::newRow("auto-scaled, tall") << QSize(240, 400) << "auto" << true;
    QTest::newRow("initial twips") << QSize(677, 261) << "twips" << false;
    QTest::newRow("pixels") << QSize(677, 261) << "pixels" << false;
    QTest::newRow("user, y up") << QSize(677, 261) << "user, y up" << true;
    QTest::newRow("user, y down") << QSize(300, 120) << "user, y down" << false;
}

// Draws the grid once and checks it twice: first as pixels on the screen image, then as the line
// calls the observer recorded, which also show the lines that clipping keeps off the image.
void TestAnnotate::gridLinesAndTicks() {
    QFETCH(QSize, size);
    QFETCH(QString, scale);
    QFETCH(bool, yUp);
    Panel p(size.width(), size.height());
    Surface& pic = p.picDiagram;
    applyScale(pic, scale, p.settings);
    std::vector<LineCall> calls;
    // The observer has to be in place before DrawGrid. It holds a reference to the local vector,
    // so nothing may be drawn on this surface once that is gone.
    pic.setLineObserver([&](const LineCall& c) { calls.push_back(c); });
    DrawGrid(pic, p.settings);

    const int W = size.width(), H = size.height();
    const QImage img = pic.screen();
    const Colour grid = p.settings.gridColour, axis = p.settings.axisColour;
    // The alpha byte is masked off so that a pixel compares equal to a plain three-channel colour.
    auto at = [&](int x, int y) { return img.pixel(x, y) & 0xffffffu; };
    // The three counts add up to the whole area only if no pixel has a fourth colour, such as an
    // antialiased blend.
    QCOMPARE(countColour(img, PlotBack) + countColour(img, grid) + countColour(img, axis), W * H);

    // Dotted grid lines at 1/4 .. 4/4 of the width and 1/5 .. 5/5 of the height, none at 0.
    std::set<int> expectedColumns, columns, expectedRows, rows;
    // For a width of 677 this gives columns 169, 338, 507 and 676; for a height of 261 the loop
    // below gives rows 52, 104, 156, 208 and 260.
    for (int i = 1; i <= 4; ++i) {
        expectedColumns.insert(fractionPixel(i, 4, W));
    }
    for (int i = 1; i <= 5; ++i) {
        expectedRows.insert(fractionPixel(i, 5, H));
    }
    for (int x = 0; x < W; ++x) {
        int n = 0;
        for (int y = 0; y < H; ++y) {
            n += at(x, y) == grid;
        }
        // A dotted line fills about half its column, 130 of 261 rows, so a quarter separates it
        // from mere crossings and still leaves room for dots covered by ticks.
        if (n >= H / 4) { // a crossing line gives a column 5 grid pixels at most
            columns.insert(x);
            // At height 261 the limit is 131 + 5 = 136: every second pixel, plus one for each of
            // the five rows that may fill a gap. A solid line would go far beyond it.
            QVERIFY2(n <= (H + 1) / 2 + 5, "a vertical grid line is not dotted");
        }
    }
    for (int y = 0; y < H; ++y) {
        int n = 0;
        for (int x = 0; x < W; ++x) {
            n += at(x, y) == grid;
        }
        // The same test turned round: a row that is no grid line gets at most 4 grid pixels, one
        // from each vertical line.
        if (n >= W / 4) {
            rows.insert(y);
            QVERIFY2(n <= (W + 1) / 2 + 4, "a horizontal grid line is not dotted");
        }
    }
    QCOMPARE(columns, expectedColumns);
    QCOMPARE(rows, expectedRows);

    // Bottom ticks: solid runs standing on the bottom row, pointing up, where y grows up.
    std::set<int> expectedTickColumns, tickColumns;
    // With y growing downward the loop condition is false from the start, so the expected set
    // stays empty and a single tick on the bottom row fails the comparison.
    for (int i = 1; yUp && i <= 20; ++i) {
        expectedTickColumns.insert(fractionPixel(i, 20, W));
    }
    int tickPixels = 0;
    for (int x = 0; x < W; ++x) {
        // Two axis pixels one above the other are required because the lowest left tick lies along
        // the bottom row; its columns have axis colour in that row but not in the one above.
        if (at(x, H - 1) == axis && at(x, H - 2) == axis) {
            tickColumns.insert(x);
            int run = 0;
            // The bound on run is tested first, so the pixel is never read from above the image.
            while (run < H && at(x, H - 1 - run) == axis) {
                ++run;
            }
            // At height 261 a tick may be 5 to 7 pixels long; the spare two allow for rounding and
            // for the end pixel.
            QVERIFY2(run >= H / 50 && run <= H / 50 + 2, qPrintable(QString::number(run)));
            // Both kinds of tick add to this sum. No pixel is counted twice, as bottom ticks start
            // at 1/20 of the width and left ticks end near 1/100.
            tickPixels += run;
        }
    }
    QCOMPARE(tickColumns, expectedTickColumns);

    // Left ticks: solid runs from the left column, pointing right.
    std::set<int> expectedTickRows, tickRows;
    for (int i = 1; i <= 25; ++i) {
        expectedTickRows.insert(fractionPixel(i, 25, H));
    }
    for (int y = 0; y < H; ++y) {
        // Two pixels side by side mark a left tick. No bottom tick is expected at column 0, so a
        // vertical run cannot be mistaken for one.
        if (at(0, y) == axis && at(1, y) == axis) {
            tickRows.insert(y);
            int run = 0;
            while (run < W && at(run, y) == axis) {
                ++run;
            }
            // At width 677 this allows 6 to 8 pixels, at width 240 it allows 2 to 4.
            QVERIFY2(run >= W / 100 && run <= W / 100 + 2, qPrintable(QString::number(run)));
            tickPixels += run;
        }
    }
    QCOMPARE(tickRows, expectedTickRows);
    // No tick pixel anywhere else: outward bottom ticks leave nothing, not even on the last row.
    QCOMPARE(countColour(img, axis), tickPixels);

    // The calls behind it: grid lines edge to edge, ticks of 1/50 height and 1/100 width.
    const int bottomTicks = 20; // drawn in every scale; pointing outward they are clipped away
    QCOMPARE(int(calls.size()), 4 + 5 + bottomTicks + 25);
    const double left = pic.ScaleLeft(), top = pic.ScaleTop();
    const double width = pic.ScaleWidth(), height = pic.ScaleHeight();
    // The checks rest on the drawing order: calls 0 to 3 are vertical lines, 4 to 8 horizontal
    // lines, 9 to 28 bottom ticks and 29 to 53 left ticks. Reordering DrawGrid means changing
    // these index ranges as well.
    for (int i = 0; i < int(calls.size()); ++i) {
        const LineCall& c = calls[i];
        QCOMPARE(c.colour, i < 9 ? grid : axis);
        if (i < 4) {
            QCOMPARE(c.x1, c.x2);
            QCOMPARE(c.y1, top);
            QCOMPARE(c.y2, top + height);
        } else if (i < 9) {
            QCOMPARE(c.y1, c.y2);
            QCOMPARE(c.x1, left);
            QCOMPARE(c.x2, left + width);
        } else if (i < 9 + bottomTicks) {
            QCOMPARE(c.x1, c.x2);
            QCOMPARE(c.y1, top + height);
            // The tick always goes toward larger y. In the scale from 100 to 50 it runs from 50 to
            // 51, up into the area; in the scale from -5 to 10 it runs from 10 to 10.3, below the
            // edge. The tolerance is relative because the scales differ widely in magnitude.
            QVERIFY(std::abs(c.y2 - c.y1 - std::abs(height) / 50) < 1e-6 * std::abs(height));
        } else {
            QCOMPARE(c.y1, c.y2);
            QCOMPARE(c.x1, left);
            QVERIFY(std::abs(c.x2 - c.x1 - width / 100) < 1e-6 * width);
        }
    }
}

void TestAnnotate::gridTwiceIsGridOnce_data() {
    QTest::addColumn<QString>("scale");
    QTest::newRow("auto-scaled") << "auto";
    QTest::newRow("initial twips") << "twips";
}

// A second grid must land on the first pixel for pixel. Drawing that inverted what is there, or
// dots whose phase moved between calls, would change the image.
void TestAnnotate::gridTwiceIsGridOnce() {
    QFETCH(QString, scale);
    Panel p;
    applyScale(p.picDiagram, scale, p.settings);
    DrawGrid(p.picDiagram, p.settings);
    const QImage once = p.picDiagram.screen();
    // Without this, two blank screens would pass as equal.
    QVERIFY(countColour(once, p.settings.gridColour) > 0);
    DrawGrid(p.picDiagram, p.settings);
    QCOMPARE(p.picDiagram.screen(), once);
}

void TestAnnotate::gridLeavesPenAndPersistence_data() {
    QTest::addColumn<int>("drawWidth");
    QTest::addColumn<bool>("xorPen");
    QTest::newRow("copy pen, 1 pixel") << 1 << false;
    QTest::newRow("XOR pen, 3 pixels") << 3 << true;
}

// Separates what DrawGrid sets for itself from what it keeps: redraw off, solid style and the axis
// colour are left behind, while draw width and draw mode stay as the caller had them.
void TestAnnotate::gridLeavesPenAndPersistence() {
    QFETCH(int, drawWidth);
    QFETCH(bool, xorPen);
    Panel p;
    Surface& pic = p.picDiagram;
    applyScale(pic, "auto", p.settings);
    pic.SetAutoRedraw(true); // as a finished crosshair drag leaves it
    // Style and colour start at values other than those expected afterwards, so a call that left
    // them alone would fail.
    pic.SetDrawStyle(DrawStyle::Dot);
    pic.SetForeColor(Rgb(1, 2, 3));
    pic.SetDrawWidth(std::int16_t(drawWidth));
    pic.SetDrawMode(xorPen ? DrawMode::XorPen : DrawMode::CopyPen);
    DrawGrid(pic, p.settings);

    QCOMPARE(pic.AutoRedraw(), false);
    QCOMPARE(pic.DrawStyle(), DrawStyle::Solid);
    QCOMPARE(pic.ForeColor(), p.settings.axisColour);
    QCOMPARE(pic.DrawWidth(), std::int16_t(drawWidth));
    QCOMPARE(pic.DrawMode(), xorPen ? DrawMode::XorPen : DrawMode::CopyPen);
    // Drawn on the screen only: the persistent image is still the bare background.
    QVERIFY(pic.screen() != pic.persistent());
    // Every pixel of the 677 x 261 persistent image must still be background, so not one line may
    // have reached it.
    QCOMPARE(countColour(pic.persistent(), PlotBack), 677 * 261);
}

void TestAnnotate::labelText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("a half") << 0.5 << "C"
                            << "0.50";
    QTest::newRow("negative") << -3.75 << "C"
                              << "-3.75";
    QTest::newRow("worked top") << 21.34234847 << "C"
                                << "21.34";
    QTest::newRow("worked bottom") << -0.7400575289 << "C"
                                   << "-0.74";
    QTest::newRow("whole") << 4.0 << "C"
                           << "4.00";
    QTest::newRow("zero") << 0.0 << "C"
                          << "0.00";
    // The sign must go with the value: negative zero and the two small negatives below all print
    // without a minus.
    QTest::newRow("negative zero") << -0.0 << "C"
                                   << "0.00";
    QTest::newRow("rounds to zero from below") << -0.004 << "C"
                                               << "0.00";
    QTest::newRow("float residue below zero") << -4.76837158203125e-08 << "C"
                                              << "0.00";
    // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
    QTest::newRow("exact half, away from zero") << 0.125 << "C"
                                                << "0.13";
    QTest::newRow("exact negative half") << -0.125 << "C"
                                         << "-0.13";
    // The nearest double to 2.675 lies slightly below it, so 2.67 is right; the one for 0.005 lies
    // slightly above, so the next row rounds away from zero.
    QTest::newRow("held just below a half") << 2.675 << "C"
                                            << "2.67";
    QTest::newRow("held just above a half") << -0.005 << "C"
                                            << "-0.01";
    // 0.015 x 100 rounds to exactly 1.5 in double, yet 0.015 is held just below it.
    QTest::newRow("product rounded onto a half") << 0.015 << "C"
                                                 << "0.01";
    QTest::newRow("product rounded onto a half, negative") << -0.015 << "C"
                                                           << "-0.01";
    QTest::newRow("no grouping") << 1234567.891 << "C"
                                 << "1234567.89";
    // 1e20 is beyond a 64-bit integer, which ends near 9.2e18, so the text cannot come from a
    // whole number of hundredths held in one.
    QTest::newRow("beyond whole hundredths") << 1e20 << "C"
                                             << "100000000000000000000.00";
    QTest::newRow("comma") << 0.5 << "de_DE"
                           << "0,50";
    QTest::newRow("comma, negative") << -0.7400575289 << "de_DE"
                                     << "-0,74";
    // German formatting would normally put dots between the thousands; labels take the decimal
    // comma from the locale but no group separators.
    QTest::newRow("comma, no grouping") << 1234567.891 << "de_DE"
                                        << "1234567,89";
    QTest::newRow("comma, beyond whole hundredths") << 1e20 << "de_DE"
                                                    << "100000000000000000000,00";
}

void TestAnnotate::labelText() {
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // AxisLabelText is passed the value alone, so the locale has to reach it through the process
    // default, set before the call.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(AxisLabelText(value), text);
}

void TestAnnotate::labelsTextsAndPlaces_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<float>("fontSize");
    QTest::addColumn<QList<double>>("scale"); // empty: auto-scaled at 677 samples
    QTest::addColumn<QStringList>("xTexts");
    QTest::addColumn<QStringList>("yTexts");
    const QStringList x04{"0.00", "1.00", "2.00", "3.00", "4.00"};
    // From 21.34234847 down to -0.7400575289 in five steps of about 4.41648: 16.9259, 12.5094,
    // 8.0929, 3.6764, each then rounded to two decimals.
    const QStringList worked{"21.34", "16.93", "12.51", "8.09", "3.68", "-0.74"};
    QTest::newRow("worked scale") << "C" << 8.25f << QList<double>{} << x04 << worked;
    QTest::newRow("worked scale at 8 points") << "C" << 8.0f << QList<double>{} << x04 << worked;
    QTest::newRow("worked scale, comma")
        << "de_DE" << 8.25f << QList<double>{}
        << QStringList{"0,00", "1,00", "2,00", "3,00", "4,00"}
        << QStringList{"21,34", "16,93", "12,51", "8,09", "3,68", "-0,74"};
    // The step is -1.5 / 5 = -0.3, which binary cannot hold exactly. The fifth label may come out
    // a hair off zero and must still read 0.00 without a minus.
    QTest::newRow("a step that is not exact")
        << "C" << 8.0f << QList<double>{0, 1.2, 4, -0.3} << x04
        << QStringList{"1.20", "0.90", "0.60", "0.30", "0.00", "-0.30"};
    QTest::newRow("around zero") << "C" << 8.0f << QList<double>{-2, 5, 2, -5}
                                 << QStringList{"-2.00", "-1.00", "0.00", "1.00", "2.00"}
                                 << QStringList{"5.00", "3.00", "1.00", "-1.00", "-3.00", "-5.00"};
}

// Compares the labels with the same texts printed by hand, then measures the ink on its own
// account. The second part would catch a mistake in text metrics that both windows share.
void TestAnnotate::labelsTextsAndPlaces() {
    QFETCH(QString, locale);
    QFETCH(float, fontSize);
    QFETCH(QList<double>, scale);
    QFETCH(QStringList, xTexts);
    QFETCH(QStringList, yTexts);
    QLocale::setDefault(QLocale(locale));
    Panel p;
    p.frmMain.SetFontSize(fontSize);
    applyScale(p.picDiagram, scale, p.settings);
    DrawAxisLabels(p.frmMain, p.picDiagram, p.settings);
    QCOMPARE(p.frmMain.FontSize(), fontSize); // the font is the window's, untouched
    QCOMPARE(p.frmMain.ForeColor(), WindowFore);

    // The same texts printed by hand where they belong give the very same window.
    Surface expected = makeWindow();
    // The size has to be set before anything is measured, since the half line and the width of the
    // point both depend on the font.
    expected.SetFontSize(fontSize);
    const double L = PlotPlacement.Left, T = PlotPlacement.Top;
    const double W = PlotPlacement.Width, H = PlotPlacement.Height;
    const double halfLine = expected.TextHeight("0") / 2.0;
    const double point = expected.TextWidth(".");
    for (int i = 0; i < 5; ++i) {
        // Print starts at the current position, so half the text's own width is taken off to
        // centre it on the quarter mark.
        expected.SetCurrentX(L + i * W / 4 - expected.TextWidth(xTexts[i]) / 2.0);
        expected.SetCurrentY(T + H + halfLine);
        expected.Print(xTexts[i]);
    }
    for (int i = 0; i < 6; ++i) {
        // Taking off the whole text width aligns the labels on the right, whatever their length;
        // half a line is taken off the row to centre them vertically.
        expected.SetCurrentX(L - expected.TextWidth(yTexts[i]) - point);
        expected.SetCurrentY(T + i * H / 5 - halfLine);
        expected.Print(yTexts[i]);
    }
    QCOMPARE(p.frmMain.screen(), expected.screen());
    // Unlike the grid, the labels also go into the persistent image.
    QCOMPARE(p.frmMain.persistent(), p.frmMain.screen());

    // And what a user sees: x labels centred under the grid positions, their tops half a
    // line below the plot area; y labels ending a "." left of it, centred on the rows.
    const QImage img = p.frmMain.screen();
    // Each label is looked for within its own line box; the lowest y label's box ends
    // where the x labels' boxes begin.
    for (int i = 0; i < 5; ++i) {
        const double centre = (L + i * W / 4) / TwipsPerPixel;
        const double topEdge = (T + H + halfLine) / TwipsPerPixel;
        // The box reaches 60 pixels to either side of the centre, less than the distance between
        // quarter marks, so a neighbouring label stays out of it.
        const QRect box(int(centre) - 60, int(std::floor(topEdge)), 120, 40);
        const QRect ink = inkBox(img, WindowBack, box);
        QVERIFY(!ink.isEmpty());
        // QRect::right() is the last column inside, so 1 is added to get the true edge: ink in
        // columns 100 to 109 is centred on 105. The tolerance absorbs rounding and the blank
        // margins of the glyphs.
        QVERIFY2(std::abs((ink.left() + ink.right() + 1) / 2.0 - centre) <= 1.5,
                 qPrintable(xTexts[i]));
        QVERIFY2(ink.top() <= topEdge + 4, qPrintable(xTexts[i]));
    }
    for (int i = 0; i < 6; ++i) {
        const double row = (T + i * H / 5) / TwipsPerPixel;
        const double rightEdge = (L - point) / TwipsPerPixel;
        const int boxTop = int(std::floor(row - halfLine / TwipsPerPixel));
        const int boxBottom = int(std::floor(row + halfLine / TwipsPerPixel));
        // The box stops at the plot area's left edge, converted at 15 twips to the pixel, so the
        // plot area is not taken for ink.
        const QRect ink =
            inkBox(img, WindowBack, QRect(0, boxTop, int(L) / 15, boxBottom - boxTop));
        QVERIFY(!ink.isEmpty());
        // The limits are uneven on purpose: ink may end a little short because of the last digit's
        // blank margin, but may hardly pass the edge.
        QVERIFY2(ink.right() + 1 <= rightEdge + 0.5 && ink.right() + 1 >= rightEdge - 2.5,
                 qPrintable(yTexts[i]));
        QVERIFY2(std::abs((ink.top() + ink.bottom() + 1) / 2.0 - row) <= 2.5,
                 qPrintable(yTexts[i]));
    }
}

void TestAnnotate::yLabelWidthIsTheWidestYLabel_data() {
    QTest::addColumn<float>("before");
    QTest::addColumn<QList<double>>("scale");
    QTest::addColumn<QStringList>("yTexts");
    const QStringList worked{"21.34", "16.93", "12.51", "8.09", "3.68", "-0.74"};
    QTest::newRow("from zero") << 0.0f << QList<double>{} << worked;
    QTest::newRow("already wider") << 5000.0f << QList<double>{} << worked;
    // The x labels run from 1000.00 to 5000.00 and are far wider than the y labels, so counting
    // them by mistake would show in the stored width.
    QTest::newRow("x labels never count")
        << 0.0f << QList<double>{1000, 1, 5000, 0}
        << QStringList{"1.00", "0.80", "0.60", "0.40", "0.20", "0.00"};
}

void TestAnnotate::yLabelWidthIsTheWidestYLabel() {
    QFETCH(float, before);
    QFETCH(QList<double>, scale);
    QFETCH(QStringList, yTexts);
    Panel p;
    p.settings.yLabelWidth = before;
    applyScale(p.picDiagram, scale, p.settings);
    DrawAxisLabels(p.frmMain, p.picDiagram, p.settings);
    // The expected value starts from the width already stored, so in the row with 5000 no label
    // replaces it.
    float widest = before;
    for (const QString& s : yTexts) {
        widest = std::max(widest, p.frmMain.TextWidth(s));
    }
    QCOMPARE(p.settings.yLabelWidth, widest);
    // Any x label that counted would make the width at least that of a text like 1000.00; the row
    // that starts at 5000 is exempt.
    QVERIFY(p.settings.yLabelWidth < p.frmMain.TextWidth("1000.00") || before > 0);
}

void TestAnnotate::yLabelWidthNeverShrinks() {
    Panel p;
    applyScale(p.picDiagram, QList<double>{}, p.settings);
    DrawAxisLabels(p.frmMain, p.picDiagram, p.settings);
    const float wide = p.settings.yLabelWidth;
    // Which of the two is wider depends on how the font's minus compares with its digits, so both
    // are measured.
    QCOMPARE(wide, std::max(p.frmMain.TextWidth("21.34"), p.frmMain.TextWidth("-0.74")));
    p.picDiagram.Scale(0, 1, 4, 0); // labels 1.00 .. 0.00, all narrower
    // Makes sure the second drawing really has narrower labels; otherwise an unchanged width would
    // prove nothing.
    QVERIFY(p.frmMain.TextWidth("1.00") < wide);
    DrawAxisLabels(p.frmMain, p.picDiagram, p.settings);
    QCOMPARE(p.settings.yLabelWidth, wide);
}

void TestAnnotate::titleStacksDownward_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<float>("yLabelWidth");
    QTest::addColumn<bool>("visible");
    QTest::newRow("no labels yet") << "Decibel" << 0.0f << true;
    QTest::newRow("after labels") << "Decibel" << 480.0f << true;
    // The start is (1200 - 1.5 x width) / 2: 600 twips for no labels, 240 for 480 and -75 here.
    // The width of one X is added before centring, which still leaves the letters in view.
    QTest::newRow("wide labels move it left") << "Decibel" << 900.0f << true;
    QTest::newRow("two letters") << "dB" << 480.0f << true;
    // The start is now (1200 - 3600) / 2 = -1200 twips, so far left that no letter shows.
    QTest::newRow("clipped at the left edge") << "Decibel" << 2400.0f << false;
}

void TestAnnotate::titleStacksDownward() {
    QFETCH(QString, title);
    QFETCH(float, yLabelWidth);
    QFETCH(bool, visible);
    Panel p;
    p.settings.yTitle = title;
    p.settings.yLabelWidth = yLabelWidth;
    DrawYTitle(p.frmMain, p.picDiagram, p.settings);
    // The title is printed at 12 points, yet the window must be back at 8 afterwards, because
    // later labels use the window's font.
    QCOMPARE(p.frmMain.FontSize(), 8.0f);
    QCOMPARE(p.frmMain.ForeColor(), WindowFore);

    // One character per 12-point line from 4200 twips, each centred on one line.
    const float baseX = float((PlotPlacement.Left - 1.5 * yLabelWidth) / 2);
    Surface expected = makeWindow();
    expected.SetFontSize(12);
    // Letters are centred on one column, a capital X's width right of the start, so narrow and
    // wide letters share an axis.
    const double centre = baseX + double(expected.TextWidth("X"));
    const double line = expected.TextHeight("X");
    for (int k = 0; k < title.size(); ++k) {
        expected.SetCurrentX(centre - expected.TextWidth(title.mid(k, 1)) / 2.0);
        expected.SetCurrentY(4200 + k * line);
        expected.Print(title.mid(k, 1));
    }
    QCOMPARE(p.frmMain.screen(), expected.screen());
    QCOMPARE(p.frmMain.persistent(), p.frmMain.screen());

    // Seen on the window: ink in the title's lines only, each line centred on one column.
    const QImage img = p.frmMain.screen();
    const QRect all = inkBox(img, WindowBack, img.rect());
    // In the clipped case the whole window must be blank, and there are no letters left to
    // measure.
    QCOMPARE(all.isEmpty(), !visible);
    if (!visible) {
        return;
    }
    QVERIFY(all.top() >= 4200 / TwipsPerPixel);
    QVERIFY(all.bottom() < (4200 + title.size() * line) / TwipsPerPixel);
    for (int k = 0; k < title.size(); ++k) {
        // Rounding the top up and the bottom down keeps only the pixel rows wholly inside this
        // line, so ink of the letter above or below is not measured with it.
        const int from = int(std::ceil((4200 + k * line) / TwipsPerPixel));
        const int to = int(std::floor((4200 + (k + 1) * line) / TwipsPerPixel));
        const QRect ink = inkBox(img, WindowBack, QRect(0, from, img.width(), to - from));
        QVERIFY2(!ink.isEmpty(), qPrintable(title.mid(k, 1)));
        QVERIFY2(std::abs((ink.left() + ink.right() + 1) / 2.0 - centre / TwipsPerPixel) <= 1.5,
                 qPrintable(title.mid(k, 1)));
    }
}

// An empty title still goes through the set-up: the image stays as it was, but the font ends at 8
// points and the print position moves to the title's start.
void TestAnnotate::emptyTitlePrintsNothing() {
    Panel p;
    p.settings.yTitle.clear();
    p.settings.yLabelWidth = 480;
    const QImage before = p.frmMain.screen();
    DrawYTitle(p.frmMain, p.picDiagram, p.settings);
    QCOMPARE(p.frmMain.screen(), before);
    QCOMPARE(p.frmMain.persistent(), before);
    QCOMPARE(p.frmMain.FontSize(), 8.0f);
    // (1200 - 720) / 2 = 240 twips; the detour through float matches the single precision in which
    // the start is held.
    QCOMPARE(p.frmMain.CurrentX(), double(float((1200 - 1.5 * 480) / 2)));
    QCOMPARE(p.frmMain.CurrentY(), 4200.0);
}

// Supplies main(), which runs the slots. The moc output is included below because a Q_OBJECT class
// defined in a .cpp file needs its meta-object code in the same translation unit.
QTEST_MAIN(TestAnnotate)
#include "tst_annotate.moc"
