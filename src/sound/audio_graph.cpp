// Pitch and pan from the plot area's scale, and a sweep's notes from the traced samples.
#include "audio_graph.h"

#include <algorithm>
#include <cmath>

namespace telvaro {

double PitchOf(const Surface& picDiagram, double y) {
    // The scale's bottom edge is ScaleTop + ScaleHeight; with a plot's scale the height is
    // negative and the top holds the largest value.
    const double top = picDiagram.ScaleTop();
    const double bottom = top + picDiagram.ScaleHeight();
    if (top == bottom || !std::isfinite(y)) {
        return LowestHz;
    }
    const double share = std::clamp((y - bottom) / (top - bottom), 0.0, 1.0);
    return LowestHz * std::pow(HighestHz / LowestHz, share);
}

double PanOf(const Surface& picDiagram, int column) {
    const int last = picDiagram.pixelWidth() - 1;
    if (last <= 0) {
        return 0;
    }
    return 2.0 * std::clamp(column, 0, last) / last - 1.0;
}

std::optional<Note> NoteOf(const Surface& picDiagram, const TracedCurves& t, int k, int column) {
    if (const std::optional<float> y = TracedSampleInColumn(picDiagram, t, k, column)) {
        return Note{PitchOf(picDiagram, *y), PanOf(picDiagram, column)};
    }
    return std::nullopt;
}

Sweep SweepOf(const Surface& picDiagram, const TracedCurves& t, int k, int fromColumn) {
    Sweep s;
    const int width = picDiagram.pixelWidth();
    s.firstColumn = std::clamp(fromColumn, 0, std::max(width - 1, 0));
    s.secondsPerNote = width > 0 ? FullSweepSeconds / width : 0;
    for (int c = s.firstColumn; c < width; ++c) {
        s.notes.push_back(NoteOf(picDiagram, t, k, c).value_or(Note{0, PanOf(picDiagram, c)}));
    }
    return s;
}

} // namespace telvaro
