// The window icon and the Image1 thumbnail, judged by their pixels: sizes, colours,
// and where the orbits, the nucleus, the grid and the curve lie.
#include "pictures/pictures.h"
#include "pictures/stored_pictures.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace telvaro;

namespace {

// Judges the icon and the thumbnail by rules about their pixels: which colours occur, how far from
// the middle they lie, and which rows they fill in a column. Small helpers turn an image into
// pixel lists, colour sets or row lists, and the tests put bounds on those. Further tests compare
// the drawn pictures with a second drawing, with the stored copies and with the icon's PNG files.
// The tests keep no state between them, since each draws its pictures anew or gets them from its
// data rows.
constexpr QRgb LightGrey = qRgb(192, 192, 192);
constexpr QRgb Grey = qRgb(128, 128, 128);
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Green = qRgb(0, 255, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb DarkRed = qRgb(128, 0, 0);
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb White = qRgb(255, 255, 255);

// These three are not among StandardColours. They belong to the thumbnail, whose test limits the
// number of colours but does not hold them to that list.
constexpr QRgb PaleYellow = qRgb(255, 255, 227);
constexpr QRgb CurveBlue = qRgb(0, 0, 192);
constexpr QRgb EdgeBlue = qRgb(64, 64, 255);

const QList<QRgb> StandardColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// Forces the alpha byte to 0xff so that results compare equal to the qRgb constants by colour
// alone. Transparency is hidden by this, so tests that care about alpha read image.pixel directly.
// The point must lie inside the image.
QRgb rgbAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xff000000u;
}

// Gives the pixels row by row from the top, and an empty list if the colour does not occur.
std::vector<QPoint> pixelsOf(const QImage& image, QRgb colour) {
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (rgbAt(image, x, y) == colour) {
                found.emplace_back(x, y);
            }
        }
    }
    return found;
}

QSet<QRgb> coloursOf(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(rgbAt(image, x, y));
        }
    }
    return colours;
}

// Offsets of a pixel's centre from the middle of the 32 x 32 icon.
double fromMiddleX(const QPoint& p) {
    // The middle lies on the border between pixels 15 and 16, so they give -0.5 and +0.5. No pixel
    // gives zero, which lets the sign tell the two halves apart.
    return p.x() + 0.5 - 16;
}
double fromMiddleY(const QPoint& p) {
    return p.y() + 0.5 - 16;
}
double fromMiddle(const QPoint& p) {
    return std::hypot(fromMiddleX(p), fromMiddleY(p));
}

QString where(const QPoint& p) {
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

// The rows of a column that have the colour, top to bottom.
std::vector<int> rowsOf(const QImage& image, int x, QRgb colour) {
    // Rows are gathered in ascending order, so callers take front() as the top and back() as the
    // bottom. They must rule out an empty list first.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (rgbAt(image, x, y) == colour) {
            rows.push_back(y);
        }
    }
    return rows;
}

// Whether a column (or, transposed, a row) is a grid line: the grid colour wherever
// the curve does not pass over it.
bool isGridLine(const QImage& image, int index, bool column, int length) {
    // Looks at the first length pixels of the line. The curve's two blues pass because the curve
    // is drawn over the grid, while a single pale yellow pixel rules the line out.
    for (int k = 0; k < length; ++k) {
        const QRgb c = column ? rgbAt(image, index, k) : rgbAt(image, k, index);
        if (c != LightGrey && c != CurveBlue && c != EdgeBlue) {
            return false;
        }
    }
    return true;
}

// Shared by three tests. The two sizes must stay different, because sameEveryTime and
// storedAsDrawn tell from the size which picture they hold.
void bothPictures() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("size");
    QTest::newRow("icon") << AtomIcon() << QSize(32, 32);
    QTest::newRow("thumbnail") << ResponseThumbnail() << QSize(43, 32);
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void sizeAndOpacity_data() { bothPictures(); }
    void sizeAndOpacity();
    void sameEveryTime_data() { bothPictures(); }
    void sameEveryTime();
    void storedAsDrawn_data() { bothPictures(); }
    void storedAsDrawn();

    void iconUsesOnlyTheStandardColours();
    void iconCornersAreTheGround();
    void orbitsReachOut_data();
    void orbitsReachOut();
    void orbitsKeepClearOfTheNucleus_data();
    void orbitsKeepClearOfTheNucleus();
    void nucleusSitsInTheMiddle_data();
    void nucleusSitsInTheMiddle();
    void highlightsSitOnTheBalls();
    void greenOrbitIsLevelAndNarrow();
    void greenOrbitIsAnOutline();
    void tiltedOrbitsFollowTheirDiagonals_data();
    void tiltedOrbitsFollowTheirDiagonals();
    void generatedIconFileIsTheIcon();
    void enlargedIconFilesAreBlocksOfTheIcon_data();
    void enlargedIconFilesAreBlocksOfTheIcon();

    void thumbnailColours_data();
    void thumbnailColours();
    void thumbnailFieldIsPaleYellow();
    void thumbnailGridLines();
    void thumbnailBaseLine();
    void curveIsLevelAtTheTopNearBothSides_data();
    void curveIsLevelAtTheTopNearBothSides();
    void curveFallsToASharpMinimumAtTheBottomCentre();
    void curveIsMirrorSymmetric_data();
    void curveIsMirrorSymmetric();
    void curveEdgesAreSmoothedWithTheLighterBlue();
};

void TestPictures::sizeAndOpacity() {
    QFETCH(QImage, image);
    QFETCH(QSize, size);
    QCOMPARE(image.size(), size);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Reads the raw pixel, since rgbAt would set alpha to 255 and the check could not
            // fail.
            QVERIFY2(qAlpha(image.pixel(x, y)) == 255, qPrintable(where(QPoint(x, y))));
        }
    }
}

void TestPictures::sameEveryTime() {
    QFETCH(QImage, image);
    const QImage again = image.size() == QSize(32, 32) ? AtomIcon() : ResponseThumbnail();
    // Sizes are compared first: a failed QCOMPARE leaves the test, so the loop cannot read outside
    // a smaller image.
    QCOMPARE(again.size(), image.size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QVERIFY2(rgbAt(again, x, y) == rgbAt(image, x, y), qPrintable(where(QPoint(x, y))));
        }
    }
}

void TestPictures::storedAsDrawn() {
    // What the window shows is what the drawing code draws, pixel for pixel.
    QFETCH(QImage, image);
    const QImage stored =
        image.size() == QSize(32, 32) ? StoredAtomIcon() : StoredResponseThumbnail();
    QCOMPARE(stored.size(), image.size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Unlike sameEveryTime, this compares raw pixels, so a difference in alpha alone fails
            // too.
            QVERIFY2(stored.pixel(x, y) == image.pixel(x, y), qPrintable(where(QPoint(x, y))));
        }
    }
}

void TestPictures::iconUsesOnlyTheStandardColours() {
    const QSet<QRgb> used = coloursOf(AtomIcon());
    for (QRgb c : used) {
        QVERIFY2(StandardColours.contains(c), qPrintable(QString::number(c & 0xffffff, 16)));
    }
    QVERIFY(used.size() <= 16);
}

void TestPictures::iconCornersAreTheGround() {
    const QImage icon = AtomIcon();
    // Block origins 0 and 29 cover pixels 0 to 2 and 29 to 31, the outermost three at each end of
    // a 32-pixel side.
    for (int cy : {0, 29}) {
        for (int cx : {0, 29}) {
            for (int y = cy; y < cy + 3; ++y) {
                for (int x = cx; x < cx + 3; ++x) {
                    QVERIFY2(rgbAt(icon, x, y) == LightGrey, qPrintable(where(QPoint(x, y))));
                }
            }
        }
    }
    // The ground is what most of the icon shows.
    QVERIFY(pixelsOf(icon, LightGrey).size() > 32 * 32 / 2);
}

void TestPictures::orbitsReachOut_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("red") << Red;
    QTest::newRow("green") << Green;
    QTest::newRow("blue") << Blue;
}

void TestPictures::orbitsReachOut() {
    QFETCH(QRgb, colour);
    const QImage icon = AtomIcon();
    int outer = 0;
    double farthest = 0;
    for (const QPoint& p : pixelsOf(icon, colour)) {
        QVERIFY2(fromMiddle(p) <= 16, qPrintable(where(p))); // clear of the corners
        farthest = std::max(farthest, fromMiddle(p));
        // Counts pixels more than 6 from the middle, beyond the reach nucleusSitsInTheMiddle
        // allows the balls, so red on a ball cannot make up for a missing orbit.
        outer += fromMiddle(p) > 6 ? 1 : 0;
    }
    QVERIFY2(farthest >= 12, qPrintable(QString::number(farthest)));
    QVERIFY2(outer >= 40, qPrintable(QString::number(outer)));
}

void TestPictures::orbitsKeepClearOfTheNucleus_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("red") << Red;
    QTest::newRow("green") << Green;
    QTest::newRow("blue") << Blue;
}

void TestPictures::orbitsKeepClearOfTheNucleus() {
    QFETCH(QRgb, colour);
    const QImage icon = AtomIcon();
    for (const QPoint& p : pixelsOf(icon, colour)) {
        if (fromMiddle(p) >= 4) {
            continue;
        }
        // Red this near the middle is the lit side of a dark red ball, not an orbit.
        bool onBall = false;
        // No bounds check is needed: a pixel less than 4 from the middle has coordinates from 12
        // to 19, so its neighbours lie between 11 and 20.
        for (const QPoint& d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            onBall = onBall || rgbAt(icon, p.x() + d.x(), p.y() + d.y()) == DarkRed;
        }
        // Green or blue this close fails whatever surrounds it. Red passes if at least one of its
        // four direct neighbours is dark red.
        QVERIFY2(colour == Red && onBall, qPrintable(where(p)));
    }
}

void TestPictures::nucleusSitsInTheMiddle_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("atLeast");
    QTest::newRow("dark red balls") << DarkRed << 8;
    QTest::newRow("black balls") << Black << 8;
    QTest::newRow("white highlights") << White << 2;
}

void TestPictures::nucleusSitsInTheMiddle() {
    QFETCH(QRgb, colour);
    QFETCH(int, atLeast);
    const std::vector<QPoint> found = pixelsOf(AtomIcon(), colour);
    QVERIFY2(int(found.size()) >= atLeast, qPrintable(QString::number(found.size())));
    double nearest = 32;
    for (const QPoint& p : found) {
        // Holds for each pixel of the colour, so dark red, black or white used anywhere outside
        // the nucleus fails, however many pixels lie inside it.
        QVERIFY2(fromMiddle(p) <= 6, qPrintable(where(p)));
        nearest = std::min(nearest, fromMiddle(p));
    }
    QVERIFY2(nearest <= 3, qPrintable(QString::number(nearest)));
}

void TestPictures::highlightsSitOnTheBalls() {
    const QImage icon = AtomIcon();
    const QList<QRgb> ball = {DarkRed, Black, Red, Grey};
    const std::vector<QPoint> highlights = pixelsOf(icon, White);
    QVERIFY(!highlights.empty());
    for (const QPoint& p : highlights) {
        // All four direct neighbours must have a ball colour, so a highlight may not touch the
        // ground or lie on a ball's rim. Two adjoining white pixels fail as well, as White is not
        // in the list.
        for (const QPoint& d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            QVERIFY2(ball.contains(rgbAt(icon, p.x() + d.x(), p.y() + d.y())),
                     qPrintable(where(p + d)));
        }
    }
    // Each ball colour carries a highlight of its own.
    for (QRgb body : {DarkRed, Black}) {
        // Looks one and two pixels down and to the right of each highlight, so the body has to
        // continue on that side. One match per ball colour is enough.
        const bool lit = std::any_of(highlights.begin(), highlights.end(), [&](const QPoint& p) {
            return rgbAt(icon, p.x() + 1, p.y() + 1) == body ||
                   rgbAt(icon, p.x() + 2, p.y() + 2) == body;
        });
        QVERIFY2(lit, qPrintable(QString::number(body & 0xffffff, 16)));
    }
}

void TestPictures::greenOrbitIsLevelAndNarrow() {
    const QImage icon = AtomIcon();
    const std::vector<QPoint> green = pixelsOf(icon, Green);
    QVERIFY(!green.empty());
    // The bounds start inside out, so the first green pixel replaces all four.
    int left = 32, right = -1, top = 32, bottom = -1;
    for (const QPoint& p : green) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // Long and level: nearly the icon's width, less than half as high, about the middle rows.
    QVERIFY2(left <= 2 && right >= 29, qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
    // Row y mirrors to 31 - y, so a centred orbit has top and bottom adding up to 31: rows 10 to
    // 21, for example, are 12 high. With columns 2 to 29, 28 wide, 2 * 12 = 24 stays below 28 and
    // passes the next check.
    QCOMPARE(top + bottom, 31);
    QVERIFY2(2 * (bottom - top + 1) < right - left + 1,
             qPrintable(QStringLiteral("rows %1..%2").arg(top).arg(bottom)));
    // Where no other orbit comes, the green one mirrors about the middle rows.
    for (const QPoint& p : green) {
        // Distances over 9 select columns 0 to 6 and 25 to 31.
        if (std::abs(fromMiddleX(p)) > 9) {
            QVERIFY2(rgbAt(icon, p.x(), 31 - p.y()) == Green, qPrintable(where(p)));
        }
    }
}

void TestPictures::greenOrbitIsAnOutline() {
    const QImage icon = AtomIcon();
    // Half way out on either side an orbit is two arcs with the ground between them.
    for (int x : {5, 26}) {
        const std::vector<int> rows = rowsOf(icon, x, Green);
        QVERIFY2(rows.size() >= 2, qPrintable(QString::number(x)));
        // Rows 15 and 16 are the two middle rows, so this demands green both above and below them.
        // Two green pixels in the same arc would not do.
        QVERIFY2(rows.front() < 15 && rows.back() > 16, qPrintable(QString::number(x)));
        for (int y = rows.front() + 1; y < rows.back(); ++y) {
            // The arcs may have any thickness, but what lies between them must be ground.
            if (rgbAt(icon, x, y) != Green) {
                QCOMPARE(rgbAt(icon, x, y), LightGrey);
            }
        }
        // Both middle rows are checked outright, because the loop above accepts green everywhere
        // and would let a filled ellipse through.
        QCOMPARE(rgbAt(icon, x, 15), LightGrey);
        QCOMPARE(rgbAt(icon, x, 16), LightGrey);
    }
}

void TestPictures::tiltedOrbitsFollowTheirDiagonals_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("sign"); // of dx * dy far from the middle; y grows downwards
    QTest::newRow("red: upper left to lower right") << Red << 1;
    QTest::newRow("blue: upper right to lower left") << Blue << -1;
}

void TestPictures::tiltedOrbitsFollowTheirDiagonals() {
    QFETCH(QRgb, colour);
    QFETCH(int, sign);
    int before = 0, after = 0; // far pixels left and right of the middle
    for (const QPoint& p : pixelsOf(AtomIcon(), colour)) {
        // Near the middle an ellipse has width on both sides of its long axis and crosses into the
        // other quadrants, so the sign test makes sense just for the far ends.
        if (fromMiddle(p) <= 9) {
            continue;
        }
        const double dx = fromMiddleX(p), dy = fromMiddleY(p);
        // Red at (4, 4) has dx = dy = -11.5, a product of 132.25, and sign 1 keeps it positive.
        // Blue at (27, 4) has dx = 11.5 and dy = -11.5, and sign -1 turns the negative product
        // positive.
        QVERIFY2(dx * dy * sign > 0, qPrintable(where(p)));
        // Tilted, not level: the ends lie well above or below the middle rows.
        if (fromMiddle(p) > 12) {
            // On an exact diagonal, a point 12 from the middle is about 8.5 above or below it, so
            // 8 leaves a little room for pixel rounding.
            QVERIFY2(std::abs(dy) > 8, qPrintable(where(p)));
        }
        (dx < 0 ? before : after) += 1;
    }
    QVERIFY2(before >= 5 && after >= 5,
             qPrintable(QStringLiteral("%1 left, %2 right").arg(before).arg(after)));
}

void TestPictures::generatedIconFileIsTheIcon() {
    QImage file;
    QVERIFY2(file.load(QStringLiteral(TELVARO_ICON_PNG), "PNG"), TELVARO_ICON_PNG);
    const QImage icon = AtomIcon();
    // The size check also guards the loop, which reads the file's image at fixed coordinates up to
    // 31.
    QCOMPARE(file.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            QVERIFY2(file.pixel(x, y) == icon.pixel(x, y), qPrintable(where(QPoint(x, y))));
        }
    }
}

void TestPictures::enlargedIconFilesAreBlocksOfTheIcon_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("factor");
    QTest::newRow("64 x 64") << QStringLiteral(TELVARO_ICON_PNG_64) << 2;
    QTest::newRow("128 x 128") << QStringLiteral(TELVARO_ICON_PNG_128) << 4;
    QTest::newRow("256 x 256") << QStringLiteral(TELVARO_ICON_PNG_256) << 8;
}

void TestPictures::enlargedIconFilesAreBlocksOfTheIcon() {
    QFETCH(QString, path);
    QFETCH(int, factor);
    QImage file;
    QVERIFY2(file.load(path, "PNG"), qPrintable(path));
    QCOMPARE(file.size(), QSize(32 * factor, 32 * factor));
    // Nearest neighbour by a whole factor: every pixel of the icon is a square block of
    // factor x factor pixels of its own colour, with nothing blended at the block edges.
    const QImage icon = AtomIcon();
    for (int y = 0; y < file.height(); ++y) {
        for (int x = 0; x < file.width(); ++x) {
            // Integer division finds the source pixel: with factor 4, file pixel (9, 6) comes from
            // icon pixel (2, 1). Raw values are compared, so alpha has to match as well.
            QVERIFY2(file.pixel(x, y) == icon.pixel(x / factor, y / factor),
                     qPrintable(where(QPoint(x, y))));
        }
    }
}

void TestPictures::thumbnailColours_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("atLeast");
    // The minimums follow from the size of 43 x 32: half the area is 688 pixels, four columns of
    // full height are 128, and a base line across the full width is 43.
    QTest::newRow("pale yellow field") << PaleYellow << 43 * 32 / 2;
    QTest::newRow("light grey grid") << LightGrey << 4 * 32;
    QTest::newRow("grey base line") << Grey << 43;
    QTest::newRow("dark blue curve") << CurveBlue << 60;
    QTest::newRow("lighter blue edges") << EdgeBlue << 10;
}

void TestPictures::thumbnailColours() {
    QFETCH(QRgb, colour);
    QFETCH(int, atLeast);
    const QImage thumb = ResponseThumbnail();
    QVERIFY(coloursOf(thumb).size() <= 16);
    const int count = int(pixelsOf(thumb, colour).size());
    QVERIFY2(count >= atLeast, qPrintable(QString::number(count)));
}

void TestPictures::thumbnailFieldIsPaleYellow() {
    const QImage thumb = ResponseThumbnail();
    const std::size_t field = pixelsOf(thumb, PaleYellow).size();
    for (QRgb c : coloursOf(thumb)) {
        if (c != PaleYellow) {
            // Strictly fewer, so the field must be the single most frequent colour and a tie
            // fails.
            QVERIFY(pixelsOf(thumb, c).size() < field);
        }
    }
    // The cells between the grid lines: a pixel away from every line is the field.
    QCOMPARE(rgbAt(thumb, 3, 26), PaleYellow);
    QCOMPARE(rgbAt(thumb, 39, 26), PaleYellow);
}

void TestPictures::thumbnailGridLines() {
    const QImage thumb = ResponseThumbnail();
    std::vector<int> columns, rows;
    for (int x = 0; x < 43; ++x) {
        // Length 31 leaves out row 31. The grey base line lies there, and its colour would
        // disqualify every column.
        if (isGridLine(thumb, x, true, 31)) {
            columns.push_back(x);
        }
    }
    for (int y = 0; y < 31; ++y) {
        if (isGridLine(thumb, y, false, 43)) {
            rows.push_back(y);
        }
    }
    QVERIFY2(columns.size() >= 3 && columns.size() <= 10,
             qPrintable(QString::number(columns.size())));
    QVERIFY2(rows.size() >= 3 && rows.size() <= 8, qPrintable(QString::number(rows.size())));
    // A grid: the lines are spread over the chart, not bunched together.
    QVERIFY(columns.front() <= 8 && columns.back() >= 34);
    QVERIFY(rows.front() <= 8 && rows.back() >= 22);
    // The vertical lines frame the notch evenly.
    for (int x : columns) {
        // Column x mirrors to 42 - x: 5 pairs with 37, and the centre column 21 pairs with itself.
        QVERIFY2(std::find(columns.begin(), columns.end(), 42 - x) != columns.end(),
                 qPrintable(QString::number(x)));
    }
}

void TestPictures::thumbnailBaseLine() {
    const QImage thumb = ResponseThumbnail();
    for (int x = 0; x < 43; ++x) {
        // The base line runs unbroken under the tip of the curve too, so the curve's lowest pixel
        // can be no deeper than row 30.
        QVERIFY2(rgbAt(thumb, x, 31) == Grey, qPrintable(QString::number(x)));
    }
    // Darker than the grid, and only along the bottom.
    QVERIFY(qGray(Grey) < qGray(LightGrey));
    for (const QPoint& p : pixelsOf(thumb, Grey)) {
        QVERIFY2(p.y() == 31, qPrintable(where(p)));
    }
}

void TestPictures::curveIsLevelAtTheTopNearBothSides_data() {
    QTest::addColumn<int>("first");
    QTest::newRow("left side") << 0;
    QTest::newRow("right side") << 38;
}

void TestPictures::curveIsLevelAtTheTopNearBothSides() {
    QFETCH(int, first);
    const QImage thumb = ResponseThumbnail();
    // The first column serves as the pattern for the five. Whole row lists are compared, so the
    // curve must keep its thickness as well as its height there.
    const std::vector<int> level = rowsOf(thumb, first, CurveBlue);
    QVERIFY(!level.empty());
    // Every curve pixel in the column lies in rows 0 to 7, the top quarter of the picture.
    QVERIFY2(level.back() < 8, qPrintable(QString::number(level.back())));
    for (int x = first; x < first + 5; ++x) {
        QCOMPARE(rowsOf(thumb, x, CurveBlue), level);
    }
}

void TestPictures::curveFallsToASharpMinimumAtTheBottomCentre() {
    const QImage thumb = ResponseThumbnail();
    std::vector<int> lowest(43, -1);
    for (int x = 0; x < 43; ++x) {
        const std::vector<int> rows = rowsOf(thumb, x, CurveBlue);
        QVERIFY2(!rows.empty(), qPrintable(QString::number(x))); // no gap in the curve
        // Row numbers grow downwards, so the last row found is the curve's lowest point in that
        // column.
        lowest[std::size_t(x)] = rows.back();
    }
    // The bottom of the V is the centre column alone, down at the base of the chart.
    QVERIFY2(lowest[21] >= 27, qPrintable(QString::number(lowest[21])));
    for (int x = 0; x < 43; ++x) {
        if (x != 21) {
            // Strictly less: a flat bottom two columns wide fails.
            QVERIFY2(lowest[std::size_t(x)] < lowest[21], qPrintable(QString::number(x)));
        }
    }
    // Steep: three columns from the centre it is still in the lower half ...
    QVERIFY(lowest[18] > 16 && lowest[24] > 16);
    // ... and it falls all the way: from the centre outwards it never comes back down.
    for (int x = 22; x < 43; ++x) {
        QVERIFY2(lowest[std::size_t(x)] <= lowest[std::size_t(x - 1)],
                 qPrintable(QString::number(x)));
        // The same walk on the left side: x = 22 compares column 20 with 21, and x = 42 compares
        // column 0 with 1. Equal neighbours pass, which the level ends need.
        QVERIFY2(lowest[std::size_t(42 - x)] <= lowest[std::size_t(43 - x)],
                 qPrintable(QString::number(42 - x)));
    }
}

void TestPictures::curveIsMirrorSymmetric_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("dark blue curve") << CurveBlue;
    QTest::newRow("lighter blue edges") << EdgeBlue;
}

void TestPictures::curveIsMirrorSymmetric() {
    QFETCH(QRgb, colour);
    const QImage thumb = ResponseThumbnail();
    for (int x = 0; x < 43; ++x) {
        const std::vector<int> here = rowsOf(thumb, x, colour);
        const std::vector<int> there = rowsOf(thumb, 42 - x, colour);
        // Settles that both columns have the colour or both lack it, so the test of here below
        // also protects front() and back() of there.
        QCOMPARE(here.empty(), there.empty());
        if (here.empty()) {
            continue;
        }
        const QString column = QString::number(x);
        // One row of difference is allowed at each end. Rows between the two ends are not
        // compared.
        QVERIFY2(std::abs(here.front() - there.front()) <= 1, qPrintable(column));
        QVERIFY2(std::abs(here.back() - there.back()) <= 1, qPrintable(column));
    }
}

void TestPictures::curveEdgesAreSmoothedWithTheLighterBlue() {
    const QImage thumb = ResponseThumbnail();
    const std::vector<QPoint> edges = pixelsOf(thumb, EdgeBlue);
    QVERIFY(!edges.empty());
    for (const QPoint& p : edges) {
        bool touches = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                // The bounds test comes first and short-circuits, so edge pixels on the picture's
                // border do not read outside it. The pixel itself is among the nine looked at, but
                // being EdgeBlue it cannot count as a match.
                touches = touches ||
                          (thumb.rect().contains(q) && rgbAt(thumb, q.x(), q.y()) == CurveBlue);
            }
        }
        QVERIFY2(touches, qPrintable(where(p)));
    }
    // Smoothing goes where the curve slants: the steep flanks carry most of it.
    const auto onFlanks = std::count_if(edges.begin(), edges.end(),
                                        [](const QPoint& p) { return p.y() > 6 && p.y() < 28; });
    // The flanks are rows 7 to 27, between the level top and the tip.
    QVERIFY2(onFlanks >= 6, qPrintable(QString::number(onFlanks)));
}

// Starts a QCoreApplication and no GUI application. Painting into a QImage works that way, but
// drawing code that came to use QPixmap or fonts would need a different main.
QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
