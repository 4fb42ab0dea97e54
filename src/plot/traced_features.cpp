// Turning points and crossings by comparing neighbouring columns' samples.
#include "traced_features.h"

#include "plot/curves.h"
#include "plot/sampling.h"

#include <algorithm>

namespace telvaro {

std::vector<TracedColumn> TracedColumnsOf(const Surface& picDiagram, const TracedCurves& t) {
    std::vector<TracedColumn> columns;
    if (t.n <= 0) {
        return columns;
    }
    const float step = SampleStep(t.xMin, t.xMax, t.n);
    columns.reserve(std::size_t(std::max(0, picDiagram.pixelWidth())));
    for (int column = 0; column < picDiagram.pixelWidth(); ++column) {
        TracedColumn c;
        c.column = column;
        bool any = false;
        for (int k = 1; k <= 3; ++k) {
            const std::optional<std::int32_t> i =
                TracedSampleIndexInColumn(picDiagram, t, k, column);
            if (!i) {
                continue;
            }
            const double x = SampleX(step, *i, t.xMin);
            if (!any) {
                c.x = x;
                any = true;
            }
            c.value[std::size_t(k)] = CurveValue(k, x);
        }
        if (any) {
            columns.push_back(c);
        }
    }
    return columns;
}

namespace {

// The samples as the crosshair reads and the surface drew them: 32-bit floats. Two columns
// that look equal on the screen are equal here too.
std::optional<float> drawn(const TracedColumn& c, int k) {
    const std::optional<double>& v = c.value[std::size_t(k)];
    return v ? std::optional<float>(float(*v)) : std::nullopt;
}

std::vector<TurningPoint> turningsOf(const std::vector<TracedColumn>& columns, int k) {
    std::vector<TurningPoint> points;
    // Walking the curve's samples, the direction it last went in and where a flat run
    // that may turn out to be a turning point began.
    int direction = 0;
    std::optional<float> previous;
    int flatFrom = -1;
    for (const TracedColumn& c : columns) {
        const std::optional<float> v = drawn(c, k);
        if (!v) {
            continue;
        }
        if (previous) {
            const int now = *v > *previous ? 1 : *v < *previous ? -1 : 0;
            if (now != 0) {
                if (direction != 0 && now != direction) {
                    points.push_back({flatFrom, direction > 0});
                }
                direction = now;
                flatFrom = c.column;
            }
        } else {
            flatFrom = c.column;
        }
        previous = v;
    }
    return points;
}

} // namespace

TracedFeatures FeaturesOf(const Surface& picDiagram, const TracedCurves& t) {
    TracedFeatures f;
    f.columns = TracedColumnsOf(picDiagram, t);
    for (int k = 1; k <= 3; ++k) {
        if (t.traced[std::size_t(k)]) {
            f.turnings[std::size_t(k)] = turningsOf(f.columns, k);
        }
    }
    // The sign of each pair's difference in the last column where both had a sample; 0
    // before the first (and where they start together, which is no crossing).
    std::array<std::array<int, 4>, 4> sign{};
    for (const TracedColumn& c : f.columns) {
        for (int a = 1; a <= 3; ++a) {
            for (int b = a + 1; b <= 3; ++b) {
                const std::optional<float> va = drawn(c, a), vb = drawn(c, b);
                if (!va || !vb) {
                    continue;
                }
                const int now = *va > *vb ? 1 : *va < *vb ? -1 : 0;
                int& was = sign[std::size_t(a)][std::size_t(b)];
                if (was != 0 && now != was) {
                    f.crossings.push_back({c.column, a, b});
                }
                // Meeting at a sample counts there, once, whichever side they part to:
                // after a zero the next sign is not a change.
                was = now;
            }
        }
    }
    return f;
}

std::vector<int> VerticalGridColumns(const Surface& picDiagram, std::int32_t gridCountX) {
    std::vector<int> columns;
    if (gridCountX < 2) {
        return columns;
    }
    // DrawGrid's own spacing: a single-precision step from the scale's left edge.
    const double left = picDiagram.ScaleLeft();
    const auto step = static_cast<float>(picDiagram.ScaleWidth() / (gridCountX - 1));
    const int last = picDiagram.pixelWidth() - 1;
    for (std::int32_t i = 0; i < gridCountX; ++i) {
        const int column = std::clamp(
            picDiagram.pixelColumnOf(static_cast<float>(left + i * double(step))), 0, last);
        if (columns.empty() || column > columns.back()) {
            columns.push_back(column);
        }
    }
    return columns;
}

} // namespace telvaro
