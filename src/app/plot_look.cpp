// The plot settings in a look.
#include "plot_look.h"

#include "app/layout.h"

namespace telvaro {

// Each field set here is set with or without a look, so changing looks leaves nothing of the
// earlier one behind.
void WearPlotLook(PlotSettings& settings, const std::optional<HighContrastLook>& look) {
    // The legacy colours and styles are the plot defaults.
    PlotSettings legacy;
    AssignPlotDefaults(legacy);
    for (int k = 1; k <= 3; ++k) {
        // The settings count curves from 1 and the look from 0, so curve 3 reads curves[2]. The
        // mask keeps the low 24 bits: 0xff102030 becomes 0x102030.
        settings.curveColour[k] =
            look ? Colour(look->curves[std::size_t(k - 1)] & 0xffffffu) : legacy.curveColour[k];
        // Cleared first, because without a look, or for a dash with no case below, nothing else
        // would remove the style an earlier look set.
        settings.curveStyle[k] = std::nullopt;
        if (look) {
            switch (look->dashes[std::size_t(k - 1)]) {
            case CurveDash::Dash:
                settings.curveStyle[k] = DrawStyle::Dash;
                break;
            case CurveDash::DashDot:
                settings.curveStyle[k] = DrawStyle::DashDot;
                break;
            case CurveDash::DashDotDot:
                settings.curveStyle[k] = DrawStyle::DashDotDot;
                break;
            }
        }
    }
    const auto width = std::int16_t(look ? look->lineWidth : 1);
    settings.curveWidth = width;
    settings.axisColour = look ? Colour(look->axis & 0xffffffu) : legacy.axisColour;
    settings.gridColour = look ? Colour(look->grid & 0xffffffu) : legacy.gridColour;
    settings.cursorColour = look ? Colour(look->crosshairXor & 0xffffffu) : legacy.cursorColour;
    settings.cursorStyle = look ? DrawStyle::Solid : legacy.cursorStyle;
    settings.cursorWidth = std::nullopt; // one pixel, solid in the high-contrast look
}

// WearPlotLook leaves the ground out, so a change of look needs this colour as well.
Colour PlotGround(const std::optional<HighContrastLook>& look) {
    return look ? Colour(look->back & 0xffffffu) : colours::PlotBack;
}

} // namespace telvaro
