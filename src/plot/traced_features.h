// What the traced curves do, read off their samples column by column: the samples each
// column was drawn with, the curves' turning points and where two of them cross. What a
// table, a summary and the jump keys tell of a plot, found once and the same for all three.
#pragma once

#include "plot/traced_samples.h"
#include "surface/surface.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace telvaro {

// One pixel column the tracing drew in: the x of its first sample (of the lowest-numbered
// curve that has one there) and each traced curve's value there, in double precision as
// the curve gives it, by curve number 1..3 (nullopt: no sample of that curve there).
struct TracedColumn {
    int column = 0;
    double x = 0;
    std::array<std::optional<double>, 4> value{};
};

// A turning point of one curve: a column whose sample is above (a peak) or below (a
// valley) the samples of the columns on either side, a flat run counting once, at its
// first column. The ends of a curve are not turning points.
struct TurningPoint {
    int column = 0;
    bool peak = false;
};

// Where two curves cross: the first column at which the difference between them has
// changed its sign from the column before, or has become zero.
struct Crossing {
    int column = 0;
    int a = 0, b = 0; // the two curves, a < b
};

struct TracedFeatures {
    std::vector<TracedColumn> columns;                 // left to right
    std::array<std::vector<TurningPoint>, 4> turnings; // by curve number, left to right
    std::vector<Crossing> crossings;                   // left to right, then by pair
};

// Every column of picDiagram in which the tracing drew a sample, left to right.
// picDiagram must still have the scale the curves were traced in.
std::vector<TracedColumn> TracedColumnsOf(const Surface& picDiagram, const TracedCurves& t);

// The columns, turning points and crossings of what was traced.
TracedFeatures FeaturesOf(const Surface& picDiagram, const TracedCurves& t);

// The pixel columns of the vertical grid lines DrawGrid spaces over picDiagram's current
// scale, both edges included, left to right.
std::vector<int> VerticalGridColumns(const Surface& picDiagram, std::int32_t gridCountX);

} // namespace telvaro
