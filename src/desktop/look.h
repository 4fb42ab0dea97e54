// The window's second look, for those who ask their desktop for high contrast: one set of
// colours and line styles, chosen here, each with the contrast it must hold beside it.
#pragma once

#include <QPalette>
#include <QRgb>

#include <array>
#include <optional>

namespace telvaro {

// The ground the high-contrast look stands on: dark text on a light ground, or light on dark.
enum class Ground { Light, Dark };

// The contrast ratio of two colours, as WCAG 2 defines it: (L1 + 0.05) / (L2 + 0.05) of
// their relative luminances, the lighter over the darker; 1 to 21.
double ContrastRatio(QRgb a, QRgb b);

// How a curve's line is broken up, so that curves are told apart without their colours.
enum class CurveDash { Dash, DashDot, DashDotDot };

struct HighContrastLook {
    Ground ground = Ground::Light;
    QRgb back = 0;       // window, panels, plot area and fields
    QRgb text = 0;       // every text and caption: 7:1 or more on back
    QRgb fieldFocus = 0; // a field's ground while it has the focus: text 7:1 or more on it
    QRgb selection = 0;  // selected text's ground: selectionText 7:1 or more on it
    QRgb selectionText = 0;
    std::array<QRgb, 3> curves{}; // 4.5:1 or more on back; see crosshairXor
    std::array<CurveDash, 3> dashes{CurveDash::Dash, CurveDash::DashDot, CurveDash::DashDotDot};
    int lineWidth = 2; // curves, grid, ticks and crosshair, in logical pixels
    QRgb grid = 0;     // 3:1 or more on back
    QRgb axis = 0;     // the tick marks: as the text
    // The crosshair's XOR pen, solid where the legacy look's is dotted: back XOR it is 3:1 or more
    // on back, and every curve XOR it (the pixels where the crosshair crosses that curve) 3:1 or
    // more against the curve itself, so a crossing is seen on every curve.
    QRgb crosshairXor = 0;
    QRgb focusRing = 0; // 3:1 or more on back
    // The plot area's frame, where its focus mark (focusRing) goes, and the panels' etched
    // lines, which a ring may cross: 3:1 or more on back and against focusRing, so the mark
    // is seen to come and go and a ring is seen across a line.
    QRgb plotFrame = 0;

    bool operator==(const HighContrastLook&) const = default;

    // A palette for Qt's own drawing (buttons, fields, option buttons, menus) in these colours.
    QPalette palette() const;
};

// The look on the ground asked for. Where the request names its own ground and text
// colours (a desktop colour scheme), those are taken if they keep every ratio above;
// else the look's own black and white.
HighContrastLook MakeHighContrastLook(Ground ground, std::optional<QRgb> requestBack = {},
                                      std::optional<QRgb> requestText = {});

} // namespace telvaro
