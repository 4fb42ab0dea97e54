#include "plot_curves.h"

#include "plot/curves.h"
#include "plot/sampling.h"

#include <algorithm>
#include <vector>

namespace telvaro {

void PlotCurves(Surface& picDiagram, const PlotSettings& settings, const double& xMin,
                const double& xMax, std::int32_t n) {
    picDiagram.SetDrawWidth(settings.curveWidth);
    // With no step to take there is nothing to divide by; the start points still stand.
    const float step = n > 0 ? SampleStep(xMin, xMax, n) : 0.0f;
    for (int k = 1; k <= 3; ++k) {
        if (settings.curveShown[k] == 0) {
            continue;
        }
        picDiagram.SetForeColor(settings.curveColour[k]);
        if (settings.curveStyle[k]) {
            picDiagram.SetDrawStyle(*settings.curveStyle[k]);
        }
        picDiagram.SetCurrentX(static_cast<float>(xMin));
        picDiagram.SetCurrentY(static_cast<float>(CurveValue(k, xMin)));
        const std::int32_t last = LastSample(k, n);
        // The values first, then the segments: the maths runs uninterrupted by drawing.
        std::vector<float> xs(std::max(last, 0)), ys(std::max(last, 0));
        for (std::int32_t i = 1; i <= last; ++i) {
            const double x = SampleX(step, i, xMin);
            xs[i - 1] = static_cast<float>(x);
            ys[i - 1] = static_cast<float>(CurveValue(k, x));
        }
        picDiagram.Polyline(xs, ys);
    }
    picDiagram.SetDrawWidth(1); // what comes after (the grid, the ticks) is drawn thin
}

} // namespace telvaro
