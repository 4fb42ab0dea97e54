// The high-contrast colours, and the palette Qt's own controls take from them.
#include "look.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace telvaro {

namespace {

double channel(int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c) {
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

QRgb xorOf(QRgb a, QRgb b) {
    return (a ^ b) & 0xffffffu;
}

// Every ratio the look promises, checked against the colours it would use.
bool holds(const HighContrastLook& k) {
    bool ok = ContrastRatio(k.text, k.back) >= 7 && ContrastRatio(k.text, k.fieldFocus) >= 7 &&
              ContrastRatio(k.grid, k.back) >= 3 && ContrastRatio(k.focusRing, k.back) >= 3 &&
              ContrastRatio(k.plotFrame, k.back) >= 3 &&
              ContrastRatio(k.plotFrame, k.focusRing) >= 3 &&
              ContrastRatio(xorOf(k.back, k.crosshairXor), k.back) >= 3;
    for (QRgb c : k.curves) {
        ok = ok && ContrastRatio(c, k.back) >= 4.5 &&
             ContrastRatio(xorOf(c, k.crosshairXor), c) >= 3;
    }
    return ok;
}

HighContrastLook ownLook(Ground ground) {
    HighContrastLook k;
    k.ground = ground;
    k.crosshairXor = qRgb(255, 255, 255); // black on white, white on black; see below
    if (ground == Ground::Light) {
        k.back = qRgb(255, 255, 255);
        k.text = qRgb(0, 0, 0);             // 21:1
        k.fieldFocus = qRgb(211, 240, 254); // the legacy focus tint: black on it 17.7:1
        k.selection = qRgb(0, 0, 160);      // white on it 13.4:1
        k.selectionText = qRgb(255, 255, 255);
        // 7.4, 11.0 and 7.4:1 on white; crossed by the crosshair, 6.0, 10.3 and 3.8:1.
        k.curves = {qRgb(176, 0, 0), qRgb(0, 0, 208), qRgb(0, 96, 96)};
        k.grid = qRgb(96, 96, 96);      // 6.3:1
        k.plotFrame = qRgb(96, 96, 96); // 6.3:1 on white, 3.3:1 against the black mark
    } else {
        k.back = qRgb(0, 0, 0);
        k.text = qRgb(255, 255, 255);    // 21:1
        k.fieldFocus = qRgb(0, 48, 96);  // white on it 13.0:1
        k.selection = qRgb(255, 255, 0); // black on it 19.6:1
        k.selectionText = qRgb(0, 0, 0);
        // 10.1, 19.6 and 16.7:1 on black; crossed by the crosshair, 3.1, 8.0 and 3.2:1.
        k.curves = {qRgb(255, 150, 150), qRgb(255, 255, 0), qRgb(0, 255, 255)};
        k.grid = qRgb(176, 176, 176);      // 9.7:1
        k.plotFrame = qRgb(112, 112, 112); // 4.0:1 on black, 5.0:1 against the white mark
    }
    k.axis = k.text;
    k.focusRing = k.text; // 21:1
    return k;
}

} // namespace

double ContrastRatio(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

HighContrastLook MakeHighContrastLook(Ground ground, std::optional<QRgb> requestBack,
                                      std::optional<QRgb> requestText) {
    HighContrastLook own = ownLook(ground);
    if (!requestBack && !requestText) {
        return own;
    }
    HighContrastLook asked = own;
    asked.back = requestBack.value_or(own.back) & 0xffffffu;
    asked.text = requestText.value_or(own.text) & 0xffffffu;
    asked.axis = asked.focusRing = asked.text;
    // A scheme whose ground is near but not quite black or white still takes its own
    // colours; one that would lose a ratio anywhere gets the look's own instead.
    return holds(asked) ? asked : own;
}

QPalette HighContrastLook::palette() const {
    const QColor ground = QColor::fromRgb(back), ink = QColor::fromRgb(text);
    // Fusion draws a control's edges from Light, Mid, Dark and Shadow; in this look they are
    // the text colour, so every field, button and option button has an edge seen at 21:1
    // (or the scheme's own ratio, 7:1 at the least).
    QPalette p(ink, ground, ink, ink, ink, ink, ground);
    p.setColor(QPalette::Window, ground);
    p.setColor(QPalette::Button, ground);
    p.setColor(QPalette::Base, ground);
    p.setColor(QPalette::AlternateBase, ground);
    p.setColor(QPalette::Midlight, ink);
    p.setColor(QPalette::Shadow, ink);
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::ButtonText, ink);
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::BrightText, ink);
    p.setColor(QPalette::Highlight, QColor::fromRgb(selection));
    p.setColor(QPalette::HighlightedText, QColor::fromRgb(selectionText));
    p.setColor(QPalette::ToolTipBase, ground);
    p.setColor(QPalette::ToolTipText, ink);
    p.setColor(QPalette::PlaceholderText, ink);
    p.setColor(QPalette::Link, ink);
    p.setColor(QPalette::LinkVisited, ink);
    // A greyed control keeps its text readable: the grid's grey, 3:1 or more, as WCAG asks
    // nothing of inactive controls but a greyed item must still be read.
    const QColor greyed = QColor::fromRgb(grid);
    p.setColor(QPalette::Disabled, QPalette::WindowText, greyed);
    p.setColor(QPalette::Disabled, QPalette::Text, greyed);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, greyed);
    return p;
}

} // namespace telvaro
