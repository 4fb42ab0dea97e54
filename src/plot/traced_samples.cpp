// Finds the sample of a traced curve in a pixel column by the tracing's own sample rule.
#include "traced_samples.h"

#include "plot/curves.h"
#include "plot/sampling.h"

#include <algorithm>
#include <cmath>

namespace telvaro {

TracedCurves TracedBy(const PlotSettings& settings, std::int32_t n) {
    TracedCurves t{settings.xMin, settings.xMax, n, {}};
    for (int k = 1; k <= 3; ++k) {
        t.traced[std::size_t(k)] = settings.curveShown[std::size_t(k)] != 0;
    }
    return t;
}

std::optional<std::int32_t> TracedSampleIndexInColumn(const Surface& picDiagram,
                                                      const TracedCurves& t, int k, int column) {
    if (k < 1 || k > 3 || !t.traced[std::size_t(k)] || t.n <= 0) {
        return std::nullopt;
    }
    const float step = SampleStep(t.xMin, t.xMax, t.n);
    const std::int32_t last = LastSample(k, t.n);
    // The samples' x values are rounded twice (the step to a float, each position to a
    // float), so a column's sample is only near the index its left edge suggests: the ones
    // around it are tried in ascending order, and the first drawn in the column is taken.
    const double guess = (picDiagram.scaleXFromPixel(column) - t.xMin) / step;
    if (!std::isfinite(guess)) {
        return std::nullopt;
    }
    const auto around = std::int32_t(std::clamp(std::floor(guess), -2.0, double(last) + 2));
    for (std::int32_t i = std::max(0, around - 2); i <= std::min(last, around + 2); ++i) {
        const double x = SampleX(step, i, t.xMin);
        if (picDiagram.pixelColumnOf(static_cast<float>(x)) == column) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<float> TracedSampleInColumn(const Surface& picDiagram, const TracedCurves& t, int k,
                                          int column) {
    const std::optional<std::int32_t> i = TracedSampleIndexInColumn(picDiagram, t, k, column);
    if (!i) {
        return std::nullopt;
    }
    const double x = SampleX(SampleStep(t.xMin, t.xMax, t.n), *i, t.xMin);
    return static_cast<float>(CurveValue(k, x));
}

} // namespace telvaro
