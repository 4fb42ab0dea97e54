// The crosshair of the plot area: the MouseDown, MouseMove and MouseUp handlers of
// picDiagram, which follow a held left button with an XOR crosshair and a readout.
#pragma once

#include "plot/plot_settings.h"
#include "surface/surface.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace telvaro {

// Sets the Captions of lblXcord and lblYcord.
struct Readout {
    std::function<void(const QString&)> setXCaption, setYCaption;
};

// What of the crosshair is on the screen now: it counts as shown only while the screen it
// was drawn on has not been replaced since (Cls, Refresh).
struct CrosshairTrace {
    bool shown = false;
    std::uint64_t screenGeneration = 0;
    Pen pen; // the pen it was drawn with
};

// Everything the three handlers work on.
struct Crosshair {
    Surface& picDiagram;
    PlotSettings& settings;
    Readout readout;
    CrosshairTrace trace;
};

// button: 1 left, 2 right, 4 middle (for moves the sum of the held buttons); shift is
// ignored; x and y are in picDiagram's current scale. Each does nothing unless button is 1.
void picDiagram_MouseDown(Crosshair& c, std::int16_t button, std::int16_t shift, float x, float y);
void picDiagram_MouseMove(Crosshair& c, std::int16_t button, std::int16_t shift, float x, float y);
void picDiagram_MouseUp(Crosshair& c, std::int16_t button, std::int16_t shift, float x, float y);

// Draws the crosshair that is on the screen once more with its own XOR pen, leaving the
// pen and the record of the crosshair as they were: the first call takes its pixels off
// the screen, the second puts them back. Nothing while no crosshair is on the screen. For
// a picture of the diagram without it (PlotPicture).
void ToggleCrosshairPixels(Crosshair& c);

// Redraws the plot area in another look: the crosshair on the screen is taken away with the
// pen it was drawn with, `redraw` draws the diagram again in the settings' new colours, and
// the crosshair is drawn again where it stood in the settings' crosshair pen, the plot
// area's pen left as a drag leaves it. Its record and its readouts stay.
void RestyleCrosshair(Crosshair& c, const std::function<void()>& redraw);

} // namespace telvaro
