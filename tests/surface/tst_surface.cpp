// The drawing surface's rules, checked on real pixels.
#include "pixels.h"
#include "surface/surface.h"
#include "surface/surface_widget.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

using namespace telvaro;
using telvaro::test::countColour;
using telvaro::test::PaintSpy;

namespace {

constexpr Colour Back = Rgb(239, 239, 222);
constexpr Colour Red = Rgb(255, 0, 0);
constexpr Colour Yellow = Rgb(255, 255, 0);

// A picture with no two neighbours alike, so a misplaced XOR cannot hide.
void paintNoise(Surface& s, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(0, 1 << 24);
    s.SetScaleMode(ScaleMode::Pixels);
    for (int y = 0; y < s.pixelHeight(); ++y) {
        for (int x = 0; x < s.pixelWidth(); ++x) {
            s.SetForeColor(Colour(coord(rng)) & 0xffffff);
            s.Line(x, y, x, y);
        }
    }
}

// Where a surface widget with a border of 2 logical pixels puts its raster's first device
// pixel, at each ratio the tests run at: the inner corner, 2 x ratio, on the nearest
// device pixel (halves go down and to the right).
int rasterOriginForBorder2(double ratio) {
    const struct {
        double ratio;
        int origin;
    } table[] = {{1, 2}, {1.25, 3}, {1.5, 3}, {2, 4}};
    for (const auto& row : table) {
        if (row.ratio == ratio) {
            return row.origin;
        }
    }
    qWarning("no raster origin written down for a ratio of %g", ratio);
    return -1;
}

// Whether a grab of a surface widget with a border of 2 shows the surface's raster one to
// one: every device pixel of the raster, its last row and column included, at the one
// device offset the ratio gives, nothing resampled.
bool showsRasterOneToOne(const QImage& grab, const QImage& raster) {
    const int o = rasterOriginForBorder2(grab.devicePixelRatio());
    if (o < 0 || grab.width() < o + raster.width() || grab.height() < o + raster.height()) {
        return false;
    }
    for (int y = 0; y < raster.height(); ++y) {
        for (int x = 0; x < raster.width(); ++x) {
            if ((grab.pixel(o + x, o + y) & 0xffffffu) != (raster.pixel(x, y) & 0xffffffu)) {
                return false;
            }
        }
    }
    return true;
}

// The device size of an inner area of w x h logical pixels: each far edge on the device
// edge nearest to it, halves going up.
QSize deviceSizeOf(int w, int h, double ratio) {
    return {int(std::floor(w * ratio + 0.5)), int(std::floor(h * ratio + 0.5))};
}

// The inked pixels of a picture, as rows of '#' and '.' cropped to their bounding box.
struct Ink {
    QRect box;
    QStringList rows;
};

template <typename Inked>
Ink inkOf(QSize size, Inked inked) {
    Ink ink;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (inked(x, y)) {
                ink.box |= QRect(x, y, 1, 1);
            }
        }
    }
    for (int y = ink.box.top(); y <= ink.box.bottom(); ++y) {
        QString row;
        for (int x = ink.box.left(); x <= ink.box.right(); ++x) {
            row += inked(x, y) ? '#' : '.';
        }
        ink.rows << row;
    }
    return ink;
}

// What a surface's screen shows beyond its background colour.
Ink inkOn(const Surface& s) {
    const QImage& img = s.screen();
    return inkOf(img.size(),
                 [&](int x, int y) { return (img.pixel(x, y) & 0xffffffu) != s.BackColor(); });
}

// The test's own renderings of a text in the face the surface uses for "Sans Serif": the
// font engine's monochrome glyphs, fully hinted, at 96 dots per inch and at the ratio, as
// ink rows; one for each eighth of a device pixel that the line's origin may lie past a
// whole one. Where an advance is no whole number of device pixels (7.5 for a digit at
// 1.25) each glyph's place is rounded from there, so the gaps between glyphs depend on
// that fraction; their shapes do not.
QList<QStringList> monochromeRows(const QString& text, float points, bool bold, double ratio) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans")});
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    QList<QStringList> renderings;
    for (int eighths = 0; eighths < 8; ++eighths) {
        QImage img(int(160 * ratio), int(60 * ratio), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(ratio);
        img.setDotsPerMeterX(3780); // 96 dots per inch
        img.setDotsPerMeterY(3780);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QPointF((20 + eighths / 8.0) / ratio, 40), text);
        }
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb px = img.pixel(x, y) & 0xffffffu;
                if (px != 0xffffffu && px != 0) {
                    qWarning("the reference rendering is not two-level at (%d, %d)", x, y);
                    return {};
                }
            }
        }
        renderings << inkOf(img.size(), [&](int x, int y) {
                          return img.pixel(x, y) != 0xffffffffu;
                      }).rows;
    }
    return renderings;
}

// Whether printed ink rows are one of the renderings, and which (for the message).
bool isOneOf(const QStringList& rows, const QList<QStringList>& renderings) {
    if (rows.isEmpty() || renderings.contains(rows)) {
        return !rows.isEmpty();
    }
    qWarning("printed:\n%s\nnone of the renderings, such as:\n%s", qPrintable(rows.join('\n')),
             qPrintable(renderings.value(0).join('\n')));
    return false;
}

// The device pixel ratios the surface is checked at, with the thickness a one-pixel pen
// must have at each: round(ratio) device pixels.
void ratioTable() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("thickness");
    QTest::newRow("1") << 1.0 << 1;
    QTest::newRow("1.25") << 1.25 << 1;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("1.75") << 1.75 << 2;
    QTest::newRow("2") << 2.0 << 2;
    QTest::newRow("3") << 3.0 << 3;
}

} // namespace

class TestSurface : public QObject {
    Q_OBJECT
private slots:
    void scaleModes_data();
    void scaleModes();
    void userScaleMapsCornersToEdges();
    void persistence_data();
    void persistence();
    void printMovesCurrentPoint();
    void textMetricsInScaleUnits();
    void printingTheSameTextAgainChangesNothing_data();
    void printingTheSameTextAgainChangesNothing();
    void textStandsAtItsPlaceAtEveryRatio_data();
    void textStandsAtItsPlaceAtEveryRatio();
    void glyphsAreTheHintedMonochromeShapes_data();
    void glyphsAreTheHintedMonochromeShapes();
    void dotsAlternateAndEndPointsAreDrawn();
    void lineIsTheSameEitherWayRound();
    void polylineIsItsLines();
    void changedRectangleIsWhatTheLineTouched();
    void linesKeepOneThicknessAtEveryRatio_data() { ratioTable(); }
    void linesKeepOneThicknessAtEveryRatio();
    void dotsAreEvenAtEveryRatio_data() { ratioTable(); }
    void dotsAreEvenAtEveryRatio();
    void dashesAreTheirPatternAtEveryRatio_data();
    void dashesAreTheirPatternAtEveryRatio();
    void xorTwiceRestoresEveryPixel_data() { ratioTable(); }
    void xorTwiceRestoresEveryPixel();
    void farAwayLinesTouchOnlyInnerPixels_data();
    void farAwayLinesTouchOnlyInnerPixels();
    void nonFiniteCoordinatesDrawNothing();
    void deviceScaleTwoKeepsLogicalFigures();
    void widgetShowsTheRasterOneToOne();
    void widgetExposeShowsScreenAsItStands();
    void widgetRepaintsOnlyWhatChanged();
    void batchHoldsBackChangesUntilTheOutermostEnds();
    void batchedLinesAndALabelAboveArePaintedTogether_data();
    void batchedLinesAndALabelAboveArePaintedTogether();
    void focusMarkComesBackWithTheFocus_data();
    void focusMarkComesBackWithTheFocus();
};

void TestSurface::scaleModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("unitsPerPixel");
    QTest::newRow("twips") << int(ScaleMode::Twips) << 677.0 * 15 << 261.0 * 15 << 15.0;
    QTest::newRow("pixels") << int(ScaleMode::Pixels) << 677.0 << 261.0 << 1.0;
}

void TestSurface::scaleModes() {
    QFETCH(int, mode);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, unitsPerPixel);
    Surface s(677, 261, Back);
    s.Scale(-3, 9, 5, -2); // a user scale first: setting the mode must drop it
    s.SetScaleMode(static_cast<ScaleMode>(mode));
    QCOMPARE(s.ScaleLeft(), 0.0);
    QCOMPARE(s.ScaleTop(), 0.0);
    QCOMPARE(s.ScaleWidth(), width);
    QCOMPARE(s.ScaleHeight(), height);
    // A whole number of units per pixel lands on that pixel; y grows downwards.
    s.SetForeColor(Red);
    s.Line(100 * unitsPerPixel, 40 * unitsPerPixel, 100 * unitsPerPixel, 40 * unitsPerPixel);
    QCOMPARE(s.screenPixel(100, 40), Red);
    QCOMPARE(countColour(s, Red), 1);
    QCOMPARE(s.scaleXFromPixel(100), 100 * unitsPerPixel);
    QCOMPARE(s.scaleYFromPixel(40), 40 * unitsPerPixel);
}

void TestSurface::userScaleMapsCornersToEdges() {
    Surface s(677, 261, Back);
    s.Scale(0, 21.5, 4, -0.5);
    QCOMPARE(s.ScaleMode(), ScaleMode::User);
    QCOMPARE(s.ScaleLeft(), 0.0);
    QCOMPARE(s.ScaleTop(), 21.5);
    QCOMPARE(s.ScaleWidth(), 4.0);
    QCOMPARE(s.ScaleHeight(), -22.0);
    s.SetForeColor(Red);
    s.Line(0, 21.5, 0, 21.5); // top-left corner
    s.Line(4, -0.5, 4, -0.5); // bottom-right corner: the far edges belong to the area
    s.Line(2, 0, 2, 0);       // y = 0 lies 21.5 / 22 of the way down
    QCOMPARE(s.screenPixel(0, 0), Red);
    QCOMPARE(s.screenPixel(676, 260), Red);
    QCOMPARE(s.screenPixel(338, int(std::floor(21.5 / 22 * 261))), Red);
    QCOMPARE(countColour(s, Red), 3);
    // A switch back to a fixed unit drops the user scale.
    s.SetScaleMode(ScaleMode::Pixels);
    QCOMPARE(s.ScaleWidth(), 677.0);
}

void TestSurface::persistence_data() {
    // What each image shows after: a line drawn with AutoRedraw `first`, a second line with
    // AutoRedraw `second`, then `op` ("" none, "cls", "refresh", "toggle" just flips the flag).
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("screenHasFirst");
    QTest::addColumn<bool>("screenHasSecond");
    QTest::addColumn<bool>("imageHasFirst");
    QTest::addColumn<bool>("imageHasSecond");
    QTest::newRow("off, off") << false << false << "" << true << true << false << false;
    QTest::newRow("on, on") << true << true << "" << true << true << true << true;
    QTest::newRow("on, off, refresh")
        << true << false << "refresh" << true << false << true << false;
    QTest::newRow("off, off, refresh")
        << false << false << "refresh" << false << false << false << false;
    QTest::newRow("on, off, cls with off")
        << true << false << "cls" << true << false << true << false;
    QTest::newRow("off, on, cls with on")
        << false << true << "cls" << false << false << false << false;
    QTest::newRow("off, off, toggle")
        << false << false << "toggle" << true << true << false << false;
}

void TestSurface::persistence() {
    QFETCH(bool, first);
    QFETCH(bool, second);
    QFETCH(QString, op);
    Surface s(50, 30, Back);
    s.SetScaleMode(ScaleMode::Pixels);
    s.SetForeColor(Red);
    s.SetAutoRedraw(first);
    s.Line(0, 5, 49, 5);
    s.SetAutoRedraw(second);
    s.Line(0, 20, 49, 20);
    s.SetCurrentX(7);
    s.SetCurrentY(9);
    const auto generation = s.screenGeneration();
    if (op == "cls") {
        s.Cls();
        QCOMPARE(s.CurrentX(), 0.0);
        QCOMPARE(s.CurrentY(), 0.0);
    } else if (op == "refresh") {
        s.Refresh();
    } else if (op == "toggle") {
        s.SetAutoRedraw(!s.AutoRedraw());
    }
    QCOMPARE(s.screenGeneration() != generation, op == "cls" || op == "refresh");
    QTEST(s.screenPixel(10, 5) == Red, "screenHasFirst");
    QTEST(s.screenPixel(10, 20) == Red, "screenHasSecond");
    QTEST(s.persistentPixel(10, 5) == Red, "imageHasFirst");
    QTEST(s.persistentPixel(10, 20) == Red, "imageHasSecond");
}

void TestSurface::printMovesCurrentPoint() {
    Surface s(300, 100, Back);
    s.SetAutoRedraw(true);
    s.SetForeColor(Rgb(0, 0, 128));
    s.SetCurrentX(600);
    s.SetCurrentY(300);
    const float lineHeight = s.TextHeight("0");
    s.Print("0.00");
    QCOMPARE(s.CurrentX(), 0.0);
    QCOMPARE(s.CurrentY(), 300.0 + lineHeight);
    // Ink only right of and below the current point (40, 20) in pixels, within the text's extent,
    // on both images since AutoRedraw is on.
    QRect ink;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (s.screenPixel(x, y) != Back) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    QVERIFY(!ink.isEmpty());
    QVERIFY(ink.left() >= 40 && ink.top() >= 20);
    QVERIFY(ink.right() <= 40 + std::ceil(s.TextWidth("0.00") / 15) + 1);
    QVERIFY(ink.bottom() <= 20 + std::ceil(lineHeight / 15));
    QCOMPARE(s.persistent(), s.screen());
}

void TestSurface::textMetricsInScaleUnits() {
    Surface s(300, 100, Back);
    const float twips = s.TextWidth("Decibel");
    s.SetScaleMode(ScaleMode::Pixels);
    const float pixels = s.TextWidth("Decibel");
    QVERIFY(pixels > 10);
    QCOMPARE(twips, pixels * 15);
    s.SetFontSize(12);
    QVERIFY(s.TextWidth("Decibel") > pixels);
    QVERIFY(s.TextHeight("X") > 0);
}

void TestSurface::printingTheSameTextAgainChangesNothing_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<float>("points");
    QTest::addColumn<QString>("text");
    QTest::newRow("a label at 1x") << 1.0 << 8.0f << "21.34";
    QTest::newRow("a label at 2x") << 2.0 << 8.0f << "-0.74";
    QTest::newRow("the title at 1x") << 1.0 << 12.0f << "D";
    QTest::newRow("the title at 2x") << 2.0 << 12.0f << "b";
}

void TestSurface::printingTheSameTextAgainChangesNothing() {
    QFETCH(double, ratio);
    QFETCH(float, points);
    QFETCH(QString, text);
    constexpr Colour Navy = Rgb(0, 0, 128);
    Surface s(120, 40, Back, ratio);
    s.SetAutoRedraw(true);
    s.SetFontSize(points);
    // A red line runs through the text, so it also prints over something drawn before.
    s.SetForeColor(Red);
    s.Line(0, 20 * 15, 119 * 15, 20 * 15);
    const QImage before = s.screen().copy();
    s.SetForeColor(Navy);
    auto print = [&] {
        s.SetCurrentX(300);
        s.SetCurrentY(150);
        s.Print(text);
    };
    print();
    const QImage once = s.screen().copy();
    // Each device pixel is left as it was or inked in the pen colour, nothing between.
    int inked = 0;
    for (int y = 0; y < once.height(); ++y) {
        for (int x = 0; x < once.width(); ++x) {
            const QRgb now = once.pixel(x, y), was = before.pixel(x, y);
            if (now != was) {
                QCOMPARE(now & 0xffffffu, Navy);
                ++inked;
            }
        }
    }
    // The glyphs' own shapes at device resolution, right of and below the current point
    // (20, 10).
    const Ink ink =
        inkOf(once.size(), [&](int x, int y) { return once.pixel(x, y) != before.pixel(x, y); });
    QVERIFY(isOneOf(ink.rows, monochromeRows(text, points, false, ratio)));
    QVERIFY(inked > 0);
    QVERIFY(ink.box.left() >= std::lround(20 * ratio) && ink.box.top() >= std::lround(10 * ratio));
    for (int again = 0; again < 9; ++again) {
        print();
    }
    QCOMPARE(s.screen(), once);
    QCOMPARE(s.persistent(), once);
}

void TestSurface::textStandsAtItsPlaceAtEveryRatio_data() {
    QTest::addColumn<double>("ratio");
    QTest::newRow("1.25") << 1.25;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
}

void TestSurface::textStandsAtItsPlaceAtEveryRatio() {
    // A label printed at a logical pixel stands where it stands at a ratio of 1, scaled:
    // its ink starts ratio times as far from the raster's corner, to within a device
    // pixel (the glyphs are hinted anew at each resolution), across and down, at every
    // place of the device grid's pattern.
    QFETCH(double, ratio);
    auto printed = [](double r, int x0, int y0) {
        Surface s(120, 50, Back, r);
        s.SetAutoRedraw(true);
        s.SetScaleMode(ScaleMode::Pixels);
        s.SetForeColor(Rgb(0, 0, 128));
        s.SetCurrentX(x0);
        s.SetCurrentY(y0);
        s.Print(QStringLiteral("21.34"));
        return inkOn(s).box;
    };
    for (int x0 = 40; x0 < 44; ++x0) {
        for (int y0 = 20; y0 < 24; ++y0) {
            const QRect one = printed(1, x0, y0), scaled = printed(ratio, x0, y0);
            QVERIFY(!one.isEmpty() && !scaled.isEmpty());
            const double dx = scaled.left() - ratio * one.left();
            const double dy = scaled.top() - ratio * one.top();
            QVERIFY2(std::abs(dx) <= 1 && std::abs(dy) <= 1,
                     qPrintable(QString("printed at (%1, %2): the ink starts at (%3, %4), "
                                        "%5 and %6 device pixels from (%7, %8) scaled")
                                    .arg(x0)
                                    .arg(y0)
                                    .arg(scaled.left())
                                    .arg(scaled.top())
                                    .arg(dx)
                                    .arg(dy)
                                    .arg(one.left())
                                    .arg(one.top())));
        }
    }
}

void TestSurface::glyphsAreTheHintedMonochromeShapes_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<float>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
        QTest::addRow("a label at %g", ratio) << ratio << 8.25f << false << "21.34";
        QTest::addRow("a negative label at %g", ratio) << ratio << 8.0f << false << "-0.74";
        QTest::addRow("the title at %g", ratio) << ratio << 12.0f << false << "Decibel";
        QTest::addRow("bold at %g", ratio) << ratio << 8.25f << true << "X: 1.234";
    }
}

void TestSurface::glyphsAreTheHintedMonochromeShapes() {
    // Text is two-level because its glyphs are the font engine's monochrome ones, which
    // hinting fits to the device grid, not smoothed glyphs cut at a threshold.
    QFETCH(double, ratio);
    QFETCH(float, points);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    TextCache cache(TextFont{QStringLiteral("Sans Serif"), points, bold});
    const QImage& coverage = cache.mask(text, ratio).coverage;
    for (int y = 0; y < coverage.height(); ++y) {
        for (int x = 0; x < coverage.width(); ++x) {
            const int c = qAlpha(coverage.pixel(x, y));
            QVERIFY2(c == 0 || c == 255,
                     qPrintable(QString("coverage %1 at (%2, %3)").arg(c).arg(x).arg(y)));
        }
    }
    Surface s(160, 50, Back, ratio);
    s.SetAutoRedraw(true);
    s.SetScaleMode(ScaleMode::Pixels);
    s.SetFontSize(points);
    s.SetFontBold(bold);
    s.SetForeColor(Rgb(0, 0, 128));
    s.SetCurrentX(6);
    s.SetCurrentY(5);
    s.Print(text);
    QVERIFY(isOneOf(inkOn(s).rows, monochromeRows(text, points, bold, ratio)));
}

void TestSurface::dotsAlternateAndEndPointsAreDrawn() {
    Surface s(40, 20, Back);
    s.SetScaleMode(ScaleMode::Pixels);
    s.SetForeColor(Red);
    s.Line(3, 2, 9, 2); // solid: 3..9 inclusive
    for (int x = 0; x < 40; ++x) {
        QCOMPARE(s.screenPixel(x, 2) == Red, x >= 3 && x <= 9);
    }
    s.SetDrawStyle(DrawStyle::Dot);
    s.Line(3, 10, 12, 10);
    for (int x = 3; x <= 12; ++x) {
        QCOMPARE(s.screenPixel(x, 10) == Red, x % 2 == 0);
    }
    QCOMPARE(s.CurrentX(), 12.0);
    QCOMPARE(s.CurrentY(), 10.0);
}

void TestSurface::lineIsTheSameEitherWayRound() {
    Surface a(80, 60, Back), b(80, 60, Back);
    for (Surface* s : {&a, &b}) {
        s->SetScaleMode(ScaleMode::Pixels);
        s->SetForeColor(Red);
        s->SetDrawStyle(DrawStyle::Dot);
    }
    a.Line(2, 3, 71, 40);
    b.Line(71, 40, 2, 3);
    QCOMPARE(a.screen(), b.screen());
}

void TestSurface::polylineIsItsLines() {
    // Through the area, out of it and back, with the XOR pen so that a pixel written twice
    // or a segment skipped would show.
    const std::vector<float> xs{5, 90, 250, -40, 60, 60, 199}, ys{5, 70, -30, 20, 99, 99, 0};
    Surface lines(200, 100, Back), polyline(200, 100, Back);
    std::vector<LineCall> seen[2];
    int k = 0;
    for (Surface* s : {&lines, &polyline}) {
        s->SetScaleMode(ScaleMode::Pixels);
        s->SetForeColor(Yellow);
        s->SetDrawMode(DrawMode::XorPen);
        s->SetAutoRedraw(true);
        s->SetCurrentX(1);
        s->SetCurrentY(2);
        s->setLineObserver([&seen, k](const LineCall& c) { seen[k].push_back(c); });
        ++k;
    }
    for (std::size_t i = 0; i < xs.size(); ++i) {
        lines.Line(xs[i], ys[i]);
    }
    polyline.Polyline(xs, ys);
    QCOMPARE(polyline.screen(), lines.screen());
    QCOMPARE(polyline.persistent(), lines.persistent());
    QCOMPARE(polyline.CurrentX(), 199.0);
    QCOMPARE(polyline.CurrentY(), 0.0);
    QCOMPARE(seen[1].size(), xs.size());
    QCOMPARE(seen[1].front().x1, 1.0);
    QCOMPARE(seen[1].back().x1, 60.0);
}

void TestSurface::changedRectangleIsWhatTheLineTouched() {
    Surface s(100, 100, Back);
    s.SetScaleMode(ScaleMode::Pixels);
    QRegion reported;
    s.setChangeListener([&](const QRect& r) { reported += r; });
    s.SetForeColor(Red);
    s.Line(10, 20, 30, 25);
    QCOMPARE(reported.boundingRect(), QRect(QPoint(10, 20), QPoint(30, 25)));
    reported = QRegion();
    s.SetDrawWidth(3);
    s.Line(50, -10, 50, 500); // clipped, three pixels wide
    QCOMPARE(reported.boundingRect(), QRect(QPoint(49, 0), QPoint(51, 99)));
}

void TestSurface::linesKeepOneThicknessAtEveryRatio() {
    QFETCH(double, ratio);
    QFETCH(int, thickness);
    // Horizontal, vertical, shallow and steep lines, at every offset of a few pixels and
    // along the far edges: every device column of a line that runs across (every row of
    // one that runs down) holds the same number of its pixels, whatever logical pixels
    // are one device pixel wide and which two.
    struct Case {
        double x1, y1, x2, y2;
    };
    std::vector<Case> cases;
    for (int k = 0; k < 7; ++k) {
        cases.push_back({2, 10.0 + k, 90, 10.0 + k}); // across
        cases.push_back({10.0 + k, 3, 10.0 + k, 70}); // down
        cases.push_back({3, 5.0 + k, 95, 37.0 + k});  // shallow
        cases.push_back({5.0 + k, 3, 31.0 + k, 76});  // steep
    }
    cases.push_back({0, 79, 99, 79}); // the far edges
    cases.push_back({99, 0, 99, 79});
    for (const Case& c : cases) {
        Surface s(100, 80, Back, ratio);
        s.SetScaleMode(ScaleMode::Pixels);
        s.SetForeColor(Red);
        s.Line(c.x1, c.y1, c.x2, c.y2);
        const QImage img = s.screen();
        const bool across = std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1);
        const int runs = across ? img.width() : img.height();
        const int span = across ? img.height() : img.width();
        int first = -1, last = -1;
        for (int i = 0; i < runs; ++i) {
            int inked = 0;
            for (int j = 0; j < span; ++j) {
                const QRgb px = across ? img.pixel(i, j) : img.pixel(j, i);
                inked += (px & 0xffffffu) == Red;
            }
            if (inked == 0) {
                continue;
            }
            QVERIFY2(inked == thickness,
                     qPrintable(QString("(%1, %2)-(%3, %4): %5 pixels at %6, not %7")
                                    .arg(c.x1)
                                    .arg(c.y1)
                                    .arg(c.x2)
                                    .arg(c.y2)
                                    .arg(inked)
                                    .arg(i)
                                    .arg(thickness)));
            first = first < 0 ? i : first;
            last = i;
        }
        // One unbroken run as long as the line, at the ratio.
        const double length = (across ? std::abs(c.x2 - c.x1) : std::abs(c.y2 - c.y1)) + 1;
        QVERIFY(std::abs((last - first + 1) - length * ratio) <= 2);
    }
}

void TestSurface::dotsAreEvenAtEveryRatio() {
    QFETCH(double, ratio);
    QFETCH(int, thickness);
    // A dotted line is dots as long as the line is thick, with gaps as long, all along.
    for (const bool across : {true, false}) {
        Surface s(100, 100, Back, ratio);
        s.SetScaleMode(ScaleMode::Pixels);
        s.SetForeColor(Red);
        s.SetDrawStyle(DrawStyle::Dot);
        if (across) {
            s.Line(3, 41, 96, 41);
        } else {
            s.Line(41, 3, 41, 96);
        }
        const QImage img = s.screen();
        // The line's first device row (column), read along it.
        int row = 0;
        for (int j = 0; j < img.height(); ++j) {
            bool inked = false;
            for (int i = 0; i < img.width() && !inked; ++i) {
                inked = ((across ? img.pixel(i, j) : img.pixel(j, i)) & 0xffffffu) == Red;
            }
            if (inked) {
                row = j;
                break;
            }
        }
        std::vector<std::pair<bool, int>> runs; // (on, length)
        for (int i = 0; i < img.width(); ++i) {
            const bool on = ((across ? img.pixel(i, row) : img.pixel(row, i)) & 0xffffffu) == Red;
            if (!runs.empty() && runs.back().first == on) {
                ++runs.back().second;
            } else {
                runs.push_back({on, 1});
            }
        }
        // Leave out the background before and after the line, and its two end dots or
        // gaps, which the ends may cut short.
        QVERIFY(runs.size() > 10);
        for (std::size_t k = 2; k + 2 < runs.size(); ++k) {
            QVERIFY2(runs[k].second == thickness, qPrintable(QString("%1 run %2 is %3 long, not %4")
                                                                 .arg(runs[k].first ? "dot" : "gap")
                                                                 .arg(k)
                                                                 .arg(runs[k].second)
                                                                 .arg(thickness)));
        }
    }
}

void TestSurface::dashesAreTheirPatternAtEveryRatio_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("unit"); // device pixels to one logical pixel of the pattern
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<int>>("runs"); // on, off, on, off ... in units, repeating
    const QList<int> dash{9, 4}, dashDot{9, 3, 2, 3}, dashDotDot{9, 3, 2, 3, 2, 3};
    for (const auto& [ratio, unit] : {std::pair{1.0, 1}, std::pair{1.5, 2}, std::pair{2.0, 2}}) {
        for (const int width : {1, 2}) {
            const QString at = QStringLiteral("%1, width %2").arg(ratio).arg(width);
            QTest::newRow(qPrintable(QStringLiteral("dash at ") + at))
                << ratio << unit << width << int(DrawStyle::Dash) << dash;
            QTest::newRow(qPrintable(QStringLiteral("dash-dot at ") + at))
                << ratio << unit << width << int(DrawStyle::DashDot) << dashDot;
            QTest::newRow(qPrintable(QStringLiteral("dash-dot-dot at ") + at))
                << ratio << unit << width << int(DrawStyle::DashDotDot) << dashDotDot;
        }
    }
}

void TestSurface::dashesAreTheirPatternAtEveryRatio() {
    QFETCH(double, ratio);
    QFETCH(int, unit);
    QFETCH(int, width);
    QFETCH(int, style);
    QFETCH(QList<int>, runs);
    // A horizontal line over the whole width: its dashes are counted from the raster's left
    // edge, so the pattern starts there, on.
    Surface s(120, 20, Back, ratio);
    s.SetScaleMode(ScaleMode::Pixels);
    s.SetForeColor(Red);
    s.SetDrawWidth(std::int16_t(width));
    s.SetDrawStyle(DrawStyle(style));
    s.Line(0, 10, 119, 10);
    const QImage img = s.screen();
    std::vector<int> rows;
    for (int j = 0; j < img.height(); ++j) {
        if ((img.pixel(0, j) & 0xffffffu) == Red) {
            rows.push_back(j);
        }
    }
    // As thick as the pen is: round(width x ratio) device rows.
    QCOMPARE(int(rows.size()), int(std::lround(width * ratio)));
    for (const int row : rows) {
        int x = 0;
        for (int k = 0; x < img.width(); k = (k + 1) % int(runs.size())) {
            const bool on = k % 2 == 0;
            for (int n = 0; n < runs[k] * unit && x < img.width(); ++n, ++x) {
                QVERIFY2(((img.pixel(x, row) & 0xffffffu) == Red) == on,
                         qPrintable(QStringLiteral("device pixel %1 of row %2 is %3")
                                        .arg(x)
                                        .arg(row)
                                        .arg(on ? "off" : "on")));
            }
        }
    }
}

void TestSurface::xorTwiceRestoresEveryPixel() {
    QFETCH(double, ratio);
    Surface s(97, 61, Back, ratio);
    paintNoise(s, 7);
    s.SetAutoRedraw(true);
    s.Refresh();
    s.SetAutoRedraw(false);
    paintNoise(s, 8); // the screen now differs from the persistent image
    s.SetAutoRedraw(true);
    const QImage screen = s.screen(), image = s.persistent();
    std::mt19937 rng(20261222);
    std::uniform_real_distribution<double> near(-40, 140);
    std::uniform_real_distribution<double> anyUnit(0, 1);
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<int> anyStyle(0, 5);
    QImage drawnOnce;
    for (int i = 0; i < 3000; ++i) {
        switch (pick(rng)) {
        case 0:
            s.SetScaleMode(ScaleMode::Pixels);
            break;
        case 1:
            s.SetScaleMode(ScaleMode::Twips);
            break;
        case 2:
            s.Scale(0, 21.34234847, 4, -0.7400575289);
            break;
        default:
            s.Scale(-1e6, 1e6, 1e6, -1e6);
            break;
        }
        auto coord = [&](bool x) {
            const double t = near(rng) / 100;
            return (x ? s.ScaleLeft() : s.ScaleTop()) +
                   t * (x ? s.ScaleWidth() : s.ScaleHeight()) * (anyUnit(rng) < 0.1 ? 1e4 : 1);
        };
        const double x1 = coord(true), y1 = coord(false), x2 = coord(true), y2 = coord(false);
        s.SetForeColor(Colour(rng()) & 0xffffff);
        constexpr DrawStyle styles[] = {DrawStyle::Solid,   DrawStyle::Dot,
                                        DrawStyle::Dot,     DrawStyle::Dash,
                                        DrawStyle::DashDot, DrawStyle::DashDotDot};
        s.SetDrawStyle(styles[std::size_t(anyStyle(rng))]);
        s.SetDrawWidth(std::int16_t(1 + pick(rng)));
        s.SetDrawMode(DrawMode::XorPen);
        s.Line(x1, y1, x2, y2);
        if (i == 0) {
            drawnOnce = s.screen();
        }
        s.Line(x1, y1, x2, y2);
        if (s.screen() != screen || s.persistent() != image) {
            QFAIL(qPrintable(QString("line %1: (%2, %3)-(%4, %5) left a trace")
                                 .arg(i)
                                 .arg(x1)
                                 .arg(y1)
                                 .arg(x2)
                                 .arg(y2)));
        }
    }
    QVERIFY(drawnOnce != screen); // the lines did draw something
}

void TestSurface::farAwayLinesTouchOnlyInnerPixels_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("far");
    for (double far : {-999999.0, 1e9, -1e9, 1e30, -1e30}) {
        for (int mode : {0, 1, 3}) {
            QTest::addRow("mode %d, %g", mode, far) << mode << far;
        }
    }
}

void TestSurface::farAwayLinesTouchOnlyInnerPixels() {
    QFETCH(int, mode);
    QFETCH(double, far);
    Surface s(677, 261, Back);
    if (mode == 0) {
        s.Scale(0, 21.34234847, 4, -0.7400575289);
    } else {
        s.SetScaleMode(static_cast<ScaleMode>(mode));
    }
    const QRect inner(0, 0, 677, 261);
    QRegion reported;
    s.setChangeListener([&](const QRect& r) { reported += r; });
    s.SetForeColor(Red);
    const double midX = s.ScaleLeft() + s.ScaleWidth() / 2;
    const double midY = s.ScaleTop() + s.ScaleHeight() / 2;
    s.Line(far, far, far, -far); // wholly outside: nothing
    s.Line(far, far, far * 1.5, far);
    QCOMPARE(countColour(s, Red), 0);
    s.Line(midX, far, midX, -far); // crosses the whole area top to bottom
    QCOMPARE(countColour(s, Red), 261);
    s.Line(far, midY, -far, midY); // and left to right
    QCOMPARE(countColour(s, Red), 261 + 676);
    s.Line(midX, midY, far, far * 0.7); // from inside to far away
    QVERIFY(inner.contains(reported.boundingRect()));
    QCOMPARE(s.CurrentX(), far);
    QCOMPARE(s.CurrentY(), far * 0.7);
}

void TestSurface::nonFiniteCoordinatesDrawNothing() {
    Surface s(60, 40, Back);
    s.SetScaleMode(ScaleMode::Pixels);
    s.SetForeColor(Red);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        s.Line(10, 10, bad, 20);
        s.Line(bad, 10, 20, 20);
        s.Line(10, bad, 20, 20);
        s.Line(10, 10, 20, bad);
        s.SetCurrentX(bad);
        s.Line(30, 30);
        s.SetCurrentX(bad);
        s.Print("x");
    }
    s.Scale(5, 5, 5, 5); // zero-sized scale: every position is undefined
    s.Line(5, 5, 5, 5);
    QCOMPARE(countColour(s, Back), 60 * 40);
}

void TestSurface::deviceScaleTwoKeepsLogicalFigures() {
    Surface one(100, 50, Back), two(100, 50, Back, 2.0);
    QCOMPARE(two.screen().size(), QSize(200, 100));
    QCOMPARE(two.TextWidth("21.34"), one.TextWidth("21.34"));
    QCOMPARE(two.TextHeight("0"), one.TextHeight("0"));
    for (Surface* s : {&one, &two}) {
        s->SetScaleMode(ScaleMode::Pixels);
        s->SetForeColor(Red);
        s->SetDrawMode(DrawMode::XorPen);
        s->Line(3, 4, 60, 30);
    }
    QCOMPARE(countColour(two, Rgb(239, 239, 222) ^ Red), countColour(one, Back ^ Red));
    // Each logical pixel is a 2 x 2 block of device pixels.
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            const QRgb p = two.screen().pixel(2 * x, 2 * y);
            QCOMPARE(two.screen().pixel(2 * x + 1, 2 * y + 1), p);
            QCOMPARE(p & 0xffffffu, one.screenPixel(x, y));
        }
    }
}

void TestSurface::widgetShowsTheRasterOneToOne() {
    // At the ratio this test runs at (QT_SCALE_FACTOR): lines, dots, noise and text.
    SurfaceWidget w(QSize(61, 37), Back, 2);
    Surface& s = w.surface();
    paintNoise(s, 3);
    s.SetForeColor(Red);
    s.SetDrawStyle(DrawStyle::Dot);
    s.Line(0, 11, 60, 11);
    s.Line(7, 0, 50, 36);
    s.SetForeColor(Rgb(0, 0, 128));
    s.SetCurrentX(4);
    s.SetCurrentY(20);
    s.Print(QStringLiteral("-0.74"));
    const QImage grab = w.grab().toImage();
    QCOMPARE(s.screen().size(), deviceSizeOf(61, 37, grab.devicePixelRatio()));
    QVERIFY(showsRasterOneToOne(grab, s.screen()));
}

void TestSurface::widgetExposeShowsScreenAsItStands() {
    SurfaceWidget w(QSize(60, 40), Back, 2);
    QCOMPARE(w.size(), QSize(64, 44));
    Surface& s = w.surface();
    s.SetScaleMode(ScaleMode::Pixels);
    s.SetForeColor(Red);
    s.Line(0, 10, 59, 10); // AutoRedraw off: screen only
    const QImage drawn = s.screen().copy();
    QCOMPARE(drawn.size(), deviceSizeOf(60, 40, w.grab().devicePixelRatio()));
    QVERIFY(showsRasterOneToOne(w.grab().toImage(), drawn));
    w.update(); // an expose repaints from the screen image, not from the persistent one
    QVERIFY(showsRasterOneToOne(w.grab().toImage(), drawn));
    s.Refresh();
    QVERIFY(!showsRasterOneToOne(w.grab().toImage(), drawn));
    QVERIFY(showsRasterOneToOne(w.grab().toImage(), s.persistent()));
}

void TestSurface::widgetRepaintsOnlyWhatChanged() {
    SurfaceWidget w(QSize(200, 100), Back, 2);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PaintSpy spy;
    w.installEventFilter(&spy);
    QCoreApplication::processEvents();
    spy.painted = QRegion();
    Surface& s = w.surface();
    s.SetScaleMode(ScaleMode::Pixels);
    s.SetForeColor(Yellow);
    s.SetDrawMode(DrawMode::XorPen);
    s.Line(50, 0, 50, 99);
    s.Line(0, 30, 199, 30);
    QTRY_VERIFY(!spy.painted.isEmpty());
    // The two one-pixel lines, in widget coordinates past the border, and not the whole
    // area: at a fractional ratio a line's device band may reach into the next pixel.
    QVERIFY(spy.painted.contains(QRect(52, 2, 1, 100)));
    QVERIFY(spy.painted.contains(QRect(2, 32, 200, 1)));
    qint64 area = 0;
    for (const QRect& r : spy.painted) {
        area += qint64(r.width()) * r.height();
    }
    QVERIFY2(area <= 2 * (100 + 200), qPrintable(QString::number(area)));
}

void TestSurface::batchHoldsBackChangesUntilTheOutermostEnds() {
    auto draw = [](Surface& s) {
        s.Line(10, 0, 10, 79);
        s.Line(0, 30, 99, 30);
        s.Line(5, 5, 40, 60);
    };
    Surface plain(100, 80, Back);
    plain.SetScaleMode(ScaleMode::Pixels);
    std::vector<QRect> unbatched;
    plain.setChangeListener([&](const QRect& r) { unbatched.push_back(r); });
    draw(plain);
    QCOMPARE(unbatched.size(), std::size_t(3));

    Surface s(100, 80, Back);
    s.SetScaleMode(ScaleMode::Pixels);
    std::vector<QRect> reported;
    s.setChangeListener([&](const QRect& r) { reported.push_back(r); });
    {
        const ChangeBatch outer(s);
        {
            const ChangeBatch inner(s);
            draw(s);
        }
        QVERIFY(reported.empty()); // an inner batch ending reports nothing yet
    }
    QCOMPARE(reported, unbatched); // the same rectangles, in the order they changed
    reported.clear();
    s.Line(60, 0, 60, 79); // no batch: at once, and nothing held over from before
    QCOMPARE(reported, std::vector<QRect>{QRect(60, 0, 1, 80)});
    { const ChangeBatch again(s); }
    QCOMPARE(reported.size(), std::size_t(1));
}

void TestSurface::batchedLinesAndALabelAboveArePaintedTogether_data() {
    QTest::addColumn<bool>("batched");
    QTest::newRow("lines reported at once") << false;
    QTest::newRow("lines reported after the label") << true;
}

void TestSurface::batchedLinesAndALabelAboveArePaintedTogether() {
    // Two long lines drawn, then a see-through child above them changed, as a crosshair
    // move draws its lines and then sets its readouts.
    QFETCH(bool, batched);
    SurfaceWidget w(QSize(300, 200), Back, 2);
    QWidget label(&w); // no background of its own: the surface shows through
    label.setGeometry(150, 4, 60, 14);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PaintSpy spy;
    w.installEventFilter(&spy);
    QCoreApplication::processEvents();
    spy.paints = 0;
    spy.painted = QRegion();
    Surface& s = w.surface();
    s.SetScaleMode(ScaleMode::Pixels);
    s.SetForeColor(Yellow);
    s.SetDrawMode(DrawMode::XorPen);
    {
        std::optional<ChangeBatch> batch;
        if (batched) {
            batch.emplace(s);
        }
        s.Line(170, 0, 170, 199);
        s.Line(0, 120, 299, 120);
        label.update();
    }
    QTRY_VERIFY(spy.painted.contains(label.geometry()));
    QVERIFY(spy.painted.contains(QRect(172, 2, 1, 200)));
    QVERIFY(spy.painted.contains(QRect(2, 122, 300, 1)));
    // Reported at once, the lines are painted in a pass of their own and the plot under
    // the label in another.
    QCOMPARE(spy.paints, batched ? 1 : 2);
}

void TestSurface::focusMarkComesBackWithTheFocus_data() {
    QTest::addColumn<QString>("by");   // how the widget got the focus
    QTest::addColumn<QString>("away"); // what had the keyboard for a while
    QTest::addColumn<bool>("marked");  // the mark, before and after
    QTest::newRow("Tab, another window") << "Tab"
                                         << "window" << true;
    QTest::newRow("Shift+Tab, another window") << "Backtab"
                                               << "window" << true;
    QTest::newRow("a click, another window") << "click"
                                             << "window" << false;
    QTest::newRow("Tab, a popup menu") << "Tab"
                                       << "popup" << true;
    QTest::newRow("a click, a popup menu") << "click"
                                           << "popup" << false;
}

void TestSurface::focusMarkComesBackWithTheFocus() {
    QFETCH(QString, by);
    QFETCH(QString, away);
    QFETCH(bool, marked);
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* w = new SurfaceWidget(QSize(60, 40), Back, 2, &window);
    auto* after = new QLineEdit(&window);
    before->setGeometry(0, 0, 60, 20);
    w->move(0, 30);
    after->setGeometry(0, 80, 60, 20);
    w->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(before, w);
    QWidget::setTabOrder(w, after);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The mark is the whole frame, 64 x 44 pixels around 60 x 40, in the selection colour.
    const int frame = 64 * 44 - 60 * 40;
    auto markPixels = [w] {
        const QColor mark = w->palette().color(QPalette::Active, QPalette::Highlight);
        return telvaro::test::countColour(w->grab().toImage(), mark.rgb() & 0xffffffu);
    };
    QCOMPARE(markPixels(), 0);

    if (by == "click") {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(30, 20));
    } else {
        QWidget* from = by == "Tab" ? before : after;
        from->setFocus();
        QTest::keyClick(from, by == "Tab" ? Qt::Key_Tab : Qt::Key_Backtab);
    }
    QVERIFY(w->hasFocus());
    QCOMPARE(w->focusMarkShown(), marked);
    QCOMPARE(markPixels(), marked ? frame : 0);

    // The keys go elsewhere for a while: no mark meanwhile.
    QWidget other;
    QMenu menu;
    if (away == "window") {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!w->hasFocus());
    } else {
        menu.addAction(QStringLiteral("Paste"));
        menu.popup(w->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
    }
    QVERIFY(!w->focusMarkShown());
    QCOMPARE(markPixels(), 0);

    // Back, the focus comes back as it went: marked when the keyboard had brought it.
    if (away == "window") {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    } else {
        menu.close();
    }
    QVERIFY(w->hasFocus());
    QCOMPARE(w->focusMarkShown(), marked);
    QCOMPARE(markPixels(), marked ? frame : 0);
}

QTEST_MAIN(TestSurface)
#include "tst_surface.moc"
