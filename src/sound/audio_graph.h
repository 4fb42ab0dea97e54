// The audio graph: what a curve sounds like. The pitch of a value on the plot area's own y
// scale, the stereo place of a pixel column, and the notes of a sweep along a traced curve.
// Pure: it reads the surface's scale and the traced samples, and plays nothing itself.
#pragma once

#include "plot/traced_samples.h"
#include "surface/surface.h"

#include <optional>
#include <vector>

namespace telvaro {

// One tone: its frequency in hertz (0 for silence) and its place between the left (-1)
// and the right (+1) speaker.
struct Note {
    double hz = 0;
    double pan = 0;
};

// The bottom of the y scale sounds at LowestHz, the top at HighestHz, two octaves apart:
// a range every speaker plays and every ear hears apart, centred on the voice's.
constexpr double LowestHz = 220;
constexpr double HighestHz = 880;
// A sweep over the whole width lasts this long; one from further right, less.
constexpr double FullSweepSeconds = 3.0;
// A step of the crosshair along a curve: long enough to hear its pitch, short enough to
// keep up with a held key.
constexpr double ScrubSeconds = 0.06;
// "Nothing here": below the graph's range, so it is never taken for a value.
constexpr double NothingHereHz = 110;
constexpr double NothingHereSeconds = 0.15;

// The pitch of y on picDiagram's y scale: linear in the logarithm of the frequency, so
// equal steps of y are equal musical steps, and the shape of a curve is heard as drawn.
// Values beyond the scale sound at its ends.
double PitchOf(const Surface& picDiagram, double y);

// The stereo place of a pixel column of picDiagram's inner area: -1 at the left edge, +1
// at the right one.
double PanOf(const Surface& picDiagram, int column);

// A sweep along curve k from pixel column `fromColumn` to the right edge: one note per
// column, silent where the curve has no sample, each secondsPerNote long.
struct Sweep {
    std::vector<Note> notes;
    double secondsPerNote = 0;
    int firstColumn = 0;
};
Sweep SweepOf(const Surface& picDiagram, const TracedCurves& t, int k, int fromColumn);

// The note of curve k's sample in that column; nullopt where it has none.
std::optional<Note> NoteOf(const Surface& picDiagram, const TracedCurves& t, int k, int column);

} // namespace telvaro
