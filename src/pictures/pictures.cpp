// Draws the window icon and the Image1 thumbnail from plain geometry. Every pixel is
// decided by our own arithmetic, with no painter and no antialiasing in between, so
// both pictures come out the same on every run and every machine.
#include "pictures/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace telvaro {

namespace {

// ---- the window icon ---------------------------------------------------------------

// The classic 16-colour palette in its usual order; the icon's colour table.
enum Standard : uchar {
    Black,
    DarkRed,
    DarkGreen,
    Olive,
    Navy,
    Purple,
    Teal,
    LightGrey,
    Grey,
    Red,
    Green,
    Yellow,
    Blue,
    Magenta,
    Cyan,
    White
};

QList<QRgb> standardColours() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

constexpr int IconSize = 32;
constexpr double IconCentre = IconSize / 2.0; // between the two middle pixels, so it mirrors

// Every orbit is the same narrow ellipse about the centre, turned by its angle.
constexpr double OrbitA = 14.6;
constexpr double OrbitB = 5.4;
constexpr int OrbitSteps = 4096; // points taken round an orbit, far more than its pixels

struct Orbit {
    double angle; // radians, clockwise on screen since y grows downwards
    Standard colour;
};

constexpr double Tilt = std::numbers::pi / 3;
constexpr std::array<Orbit, 3> Orbits = {{
    {0.0, Green}, // level
    {Tilt, Red},  // upper left to lower right
    {-Tilt, Blue} // upper right to lower left
}};

// A point in an orbit's own frame: u along its long axis, v along its short one.
struct Local {
    double u, v;
};

Local toOrbit(const Orbit& o, double x, double y) {
    const double dx = x - IconCentre, dy = y - IconCentre;
    const double c = std::cos(o.angle), s = std::sin(o.angle);
    return {c * dx + s * dy, -s * dx + c * dy};
}

// Distance from a point to the orbit to first order: the ellipse's implicit function
// over the length of its gradient. Plenty to rank pixels a fraction of a pixel apart.
double distanceToOrbit(const Orbit& o, double x, double y) {
    const Local p = toOrbit(o, x, y);
    const double r = std::hypot(p.u / OrbitA, p.v / OrbitB);
    const double g = std::hypot(p.u / (OrbitA * OrbitA), p.v / (OrbitB * OrbitB));
    return g > 0 ? std::abs(r - 1) * r / g : OrbitB;
}

struct Pixel {
    int x, y;
};

bool diagonal(const Pixel& a, const Pixel& b) {
    return std::abs(a.x - b.x) == 1 && std::abs(a.y - b.y) == 1;
}

// The orbit as a closed chain of pixels one pixel wide. First the pixels its outline
// passes through, in order; then, of each pixel that only turns a corner between two
// diagonal neighbours (those make a line look two pixels thick at every step), as
// many as can go without breaking the chain, those farthest from the true outline
// first. Nothing depends on the direction the chain runs, so a symmetric orbit keeps
// its symmetry.
std::vector<Pixel> orbitStroke(const Orbit& o, const std::vector<Local>& ellipse) {
    const double c = std::cos(o.angle), s = std::sin(o.angle);
    std::vector<Pixel> chain;
    for (const auto& [u, v] : ellipse) {
        const Pixel p{int(std::floor(IconCentre + c * u - s * v)),
                      int(std::floor(IconCentre + s * u + c * v))};
        if (chain.empty() || chain.back().x != p.x || chain.back().y != p.y) {
            chain.push_back(p);
        }
    }
    while (chain.size() > 1 && chain.front().x == chain.back().x &&
           chain.front().y == chain.back().y) {
        chain.pop_back();
    }
    const std::size_t n = chain.size();
    const auto before = [n](std::size_t i) { return (i + n - 1) % n; };
    const auto after = [n](std::size_t i) { return (i + 1) % n; };
    std::vector<std::size_t> corners;
    for (std::size_t i = 0; i < n; ++i) {
        if (diagonal(chain[before(i)], chain[after(i)])) {
            corners.push_back(i);
        }
    }
    std::vector<double> offLine(n);
    for (std::size_t i : corners) {
        offLine[i] = distanceToOrbit(o, chain[i].x + 0.5, chain[i].y + 0.5);
    }
    std::stable_sort(corners.begin(), corners.end(),
                     [&](std::size_t a, std::size_t b) { return offLine[a] > offLine[b]; });
    std::vector<bool> dropped(n, false);
    for (std::size_t i : corners) {
        if (!dropped[before(i)] && !dropped[after(i)]) {
            dropped[i] = true;
        }
    }
    std::vector<Pixel> thin;
    for (std::size_t i = 0; i < n; ++i) {
        if (!dropped[i]) {
            thin.push_back(chain[i]);
        }
    }
    return thin;
}

// How near the viewer a point of an orbit is, from -1 (far side) to 1: each orbit is
// a tilted circle whose lower half in its own frame comes forward. Where orbits
// cross, the nearer one is drawn, so they weave over and under each other.
double orbitDepth(const Orbit& o, double x, double y) {
    return std::clamp(toOrbit(o, x, y).v / OrbitB, -1.0, 1.0);
}

struct Ball {
    double x, y;
    Standard body, lit;
};

// The nucleus: four balls of four by four pixels in a square, each beside balls of
// the other colour so that all four stand out.
constexpr double BallRadius = 2.1; // takes the corner pixels off a 4 x 4 square
constexpr std::array<Ball, 4> Nucleus = {{
    {14.0, 14.0, DarkRed, Red},
    {18.0, 14.0, Black, Grey},
    {14.0, 18.0, Black, Grey},
    {18.0, 18.0, DarkRed, Red},
}};

// The nucleus colour at a pixel centre, or -1 where no ball is. The light comes from
// the upper left: a white highlight just above and left of each ball's centre, lit
// pixels to its right and below.
int nucleusColour(double x, double y) {
    for (const Ball& b : Nucleus) {
        if (std::hypot(x - b.x, y - b.y) > BallRadius) {
            continue;
        }
        const double dx = x - (b.x - 0.5), dy = y - (b.y - 0.5);
        if (dx == 0 && dy == 0) {
            return White;
        }
        return dx >= 0 && dy >= 0 && dx + dy <= 1 ? b.lit : b.body;
    }
    // Where the four meet, the ground would show through as a hole; it is in shadow.
    return std::hypot(x - IconCentre, y - IconCentre) < 1 ? Black : -1;
}

// ---- the thumbnail -----------------------------------------------------------------

enum ThumbColour : uchar { Field, GridLine, BaseLine, Curve, CurveEdge };

QList<QRgb> thumbnailColours() {
    return {qRgb(255, 255, 227), qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(0, 0, 192),
            qRgb(64, 64, 255)};
}

constexpr int ThumbWidth = 43;
constexpr int ThumbHeight = 32;
constexpr int ThumbMiddle = ThumbWidth / 2; // the centre column, 21
constexpr int ThumbSub = 8;
constexpr int GridStep = 7; // grid columns at 0, 7, ... 42, symmetric about the middle
constexpr int GridRowFirst = 1;

// The notch: level at CurveTop, a V down to CurveBottom at the centre. The power
// rounds the knees and keeps the bottom a sharp point.
constexpr double CurveTop = 4.5;
constexpr double CurveBottom = 29.3;
constexpr double NotchHalfWidth = 11.5;
constexpr double NotchPower = 2.0;
constexpr double CurveHalfWidth = 0.65;
constexpr double CurveSolid = 0.5; // sample shares for the solid curve and its soft edge
constexpr double CurveSoft = 0.18;
constexpr double CurveStep = 1.0 / 32; // of the polyline the distances are taken to

// The curve's height at horizontal distance t >= 0 from the middle.
double notch(double t) {
    const double k = std::max(0.0, 1 - t / NotchHalfWidth);
    return CurveTop + (CurveBottom - CurveTop) * std::pow(k, NotchPower);
}

// The square of the distance: compared with a squared radius, no root is needed.
double segmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double s = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
    const double ex = px - (ax + s * dx), ey = py - (ay + s * dy);
    return ex * ex + ey * ey;
}

constexpr double CurveReach = CurveHalfWidth + CurveStep;

// The polyline's corners, notch(k * CurveStep), worked out once: every sample near the
// curve measures its distance to some forty segments, and they are the same for all.
struct CurvePolyline {
    CurvePolyline() {
        // Enough corners for every segment within reach of the samples farthest out.
        const double farthest = ThumbWidth / 2.0 + CurveReach;
        corners.resize(std::size_t(std::ceil(farthest / CurveStep)) + 2);
        for (std::size_t k = 0; k < corners.size(); ++k) {
            corners[k] = notch(double(k) * CurveStep);
        }
    }
    std::vector<double> corners;
};

// Whether a point at distance t >= 0 from the middle lies on the stroke. Only the half
// of the curve on the point's own side can be nearest, so the picture mirrors exactly.
bool onCurve(const CurvePolyline& curve, double t, double y) {
    const double reach = CurveReach;
    // The curve falls as t grows: outside this band no part of it is near enough.
    if (y > notch(std::max(0.0, t - reach)) + reach || y < notch(t + reach) - reach) {
        return false;
    }
    const int first = std::max(0, int(std::floor((t - reach) / CurveStep)));
    const int last = int(std::ceil((t + reach) / CurveStep));
    for (int k = first; k < last; ++k) {
        const double t0 = k * CurveStep, t1 = (k + 1) * CurveStep;
        const double y0 = curve.corners[std::size_t(k)], y1 = curve.corners[std::size_t(k) + 1];
        if (segmentDistance2(t, y, t0, y0, t1, y1) <= CurveHalfWidth * CurveHalfWidth) {
            return true;
        }
    }
    return false;
}

double curveCoverage(const CurvePolyline& curve, int px, int py) {
    int hits = 0;
    for (int j = 0; j < ThumbSub; ++j) {
        for (int i = 0; i < ThumbSub; ++i) {
            // In whole sub-samples, so that mirrored samples meet the same distance.
            const int twice = std::abs(2 * (px * ThumbSub + i) + 1 - ThumbWidth * ThumbSub);
            const double t = twice / (2.0 * ThumbSub);
            hits += onCurve(curve, t, py + (j + 0.5) / ThumbSub) ? 1 : 0;
        }
    }
    return double(hits) / (ThumbSub * ThumbSub);
}

ThumbColour chartColour(int x, int y) {
    if (y == ThumbHeight - 1) {
        return BaseLine;
    }
    const bool gridColumn = (x - ThumbMiddle) % GridStep == 0;
    const bool gridRow = y >= GridRowFirst && (y - GridRowFirst) % GridStep == 0;
    return gridColumn || gridRow ? GridLine : Field;
}

} // namespace

QImage AtomIcon() {
    QImage image(IconSize, IconSize, QImage::Format_Indexed8);
    image.setColorTable(standardColours());
    std::array<std::array<double, IconSize>, IconSize> nearest;
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            const int ball = nucleusColour(x + 0.5, y + 0.5);
            image.setPixel(x, y, uint(ball >= 0 ? ball : LightGrey));
            // The far halves of the orbits pass behind the nucleus, the near halves
            // in front of it.
            nearest[y][x] = ball >= 0 ? 0.0 : -2.0;
        }
    }
    // The points taken round the untilted ellipse, the same for every orbit.
    std::vector<Local> ellipse;
    ellipse.reserve(OrbitSteps);
    for (int k = 0; k < OrbitSteps; ++k) {
        const double t = 2 * std::numbers::pi * k / OrbitSteps;
        ellipse.push_back({OrbitA * std::cos(t), OrbitB * std::sin(t)});
    }
    for (const Orbit& o : Orbits) {
        for (const Pixel& p : orbitStroke(o, ellipse)) {
            if (p.x < 0 || p.y < 0 || p.x >= IconSize || p.y >= IconSize) {
                continue;
            }
            const double depth = orbitDepth(o, p.x + 0.5, p.y + 0.5);
            if (depth > nearest[p.y][p.x]) {
                nearest[p.y][p.x] = depth;
                image.setPixel(p.x, p.y, o.colour);
            }
        }
    }
    return image;
}

QImage ResponseThumbnail() {
    QImage image(ThumbWidth, ThumbHeight, QImage::Format_Indexed8);
    image.setColorTable(thumbnailColours());
    const CurvePolyline curve;
    // The coverage and the grid mirror exactly about the middle column, so each pixel of
    // the left half is worked out once and set on both sides.
    for (int y = 0; y < ThumbHeight; ++y) {
        for (int x = 0; x <= ThumbMiddle; ++x) {
            const double c = curveCoverage(curve, x, y);
            const ThumbColour colour = c >= CurveSolid  ? Curve
                                       : c >= CurveSoft ? CurveEdge
                                                        : chartColour(x, y);
            image.setPixel(x, y, colour);
            image.setPixel(ThumbWidth - 1 - x, y, colour);
        }
    }
    return image;
}

} // namespace telvaro
