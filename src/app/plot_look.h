// What a look gives the plot settings: the curves' colours, dashes and width, the grid's,
// the ticks' and the crosshair's pen; and the plot area's ground.
#pragma once

#include "desktop/look.h"
#include "plot/plot_settings.h"

#include <optional>

namespace telvaro {

// The look's colours and line styles into the settings, the legacy look's (the plot
// defaults) for none; nothing else of the settings changes.
void WearPlotLook(PlotSettings& settings, const std::optional<HighContrastLook>& look);

// The plot area's ground in that look.
Colour PlotGround(const std::optional<HighContrastLook>& look);

} // namespace telvaro
