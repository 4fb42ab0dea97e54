#include "auto_scale.h"

#include "plot/curves.h"
#include "plot/sampling.h"

#include <algorithm>
#include <cmath>

namespace telvaro {

void AutoScale(Surface& picDiagram, const PlotSettings& settings, const double& xMin,
               const double& xMax, std::int32_t n) {
    const double y0 = Curve1(xMin); // the seed counts whether or not curve 1 is shown
    double maximum = y0;
    double minimum = y0;
    if (n > 1) {
        const float step = SampleStep(xMin, xMax, n);
        for (int k = 1; k <= 3; ++k) {
            if (settings.curveShown[k] == 0) {
                continue;
            }
            for (std::int32_t i = 1; i <= n - 1; ++i) {
                const double y = CurveValue(k, SampleX(step, i, xMin));
                if (y > maximum) {
                    maximum = y;
                }
                if (y < minimum) {
                    minimum = y;
                }
            }
        }
    }
    if (!(maximum > minimum)) {
        // Nothing but one value was found: give it room above and below so the curves
        // and the grid still have a scale to be drawn in.
        const double centre = std::isfinite(minimum) ? minimum : 0.0;
        const double half = std::max(1.0, std::abs(centre) * 0.5);
        maximum = centre + half;
        minimum = centre - half;
    }
    picDiagram.Scale(xMin, maximum, xMax, minimum);
}

} // namespace telvaro
