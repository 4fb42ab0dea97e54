// The surface's vocabulary: colours, modes, and the state that decides how the next
// operation draws.
#pragma once

#include <QString>

#include <cstdint>

namespace telvaro {

// A 24-bit RGB colour, 0xRRGGBB.
using Colour = std::uint32_t;

constexpr Colour Rgb(int r, int g, int b) {
    return (Colour(r & 0xff) << 16) | (Colour(g & 0xff) << 8) | Colour(b & 0xff);
}

enum class ScaleMode : std::int16_t { User = 0, Twips = 1, Pixels = 3 };
enum class DrawStyle : std::int16_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };
enum class DrawMode : std::int16_t { XorPen = 7, CopyPen = 13 };

constexpr int TwipsPerPixel = 15;

struct ScaleState {
    ScaleMode mode = ScaleMode::Twips;
    // Kept in double precision: the auto-scaled y range is read back to the last digit.
    double left = 0, top = 0, width = 0, height = 0;
};

struct Pen {
    Colour colour = 0;
    std::int16_t width = 1;
    DrawStyle style = DrawStyle::Solid;
    DrawMode mode = DrawMode::CopyPen;
};

struct TextFont {
    QString family = QStringLiteral("Sans Serif");
    float points = 8.25f;
    bool bold = false;
    bool operator==(const TextFont&) const = default;
};

// Everything that changes how the next operation draws, in one place.
struct SurfaceState {
    ScaleState scale;
    Pen pen;
    double currentX = 0, currentY = 0;
    TextFont font;
    bool autoRedraw = false;
    Colour backColor = Rgb(255, 255, 255);
};

// The outer rectangle of the control that shows the surface, in its container's twips.
struct Placement {
    float Left = 0, Top = 0, Width = 0, Height = 0;
};

// One call of Line as the caller made it, in scale units, for tests that follow the calls.
struct LineCall {
    double x1, y1, x2, y2;
    Colour colour;
};

} // namespace telvaro
