// The crosshair handlers. Each line is drawn twice with the XOR pen, once to show it and
// once to take it away, so the plot underneath is never redrawn during a drag.
#include "crosshair.h"

#include "readout_format.h"

namespace telvaro {

namespace {

constexpr std::int16_t LeftButton = 1;

// Line (a, ScaleTop)-(a, ScaleTop + ScaleHeight) and Line (ScaleLeft, b)-(ScaleLeft +
// ScaleWidth, b): edge to edge whatever the scale, with positions as 32-bit floats.
void verticalLine(Surface& pic, float a) {
    pic.Line(a, float(pic.ScaleTop()), a, float(pic.ScaleTop() + pic.ScaleHeight()));
}

void horizontalLine(Surface& pic, float b) {
    pic.Line(float(pic.ScaleLeft()), b, float(pic.ScaleLeft() + pic.ScaleWidth()), b);
}

// The crosshair goes to the screen only, even when a left-button move arrives while
// AutoRedraw is on (a move without a press after a release): in the persistent image a
// Refresh would bring it back where no trace of it is kept, and nothing could take it away.
// run carries out each line as a step of its own (MouseUp protects every step).
template <typename Run>
void drawCrosshairLines(Surface& pic, float x, float y, Run&& run) {
    const bool autoRedraw = pic.AutoRedraw();
    pic.SetAutoRedraw(false);
    run([&] { verticalLine(pic, x); });
    run([&] { horizontalLine(pic, y); });
    pic.SetAutoRedraw(autoRedraw);
}

constexpr auto direct = [](auto&& step) { step(); };

// A step of MouseUp that fails is abandoned without a word and the next one runs.
constexpr auto protectedStep = [](auto&& step) {
    try {
        step();
    } catch (...) {
    }
};

bool onScreen(const Crosshair& c) {
    return c.trace.shown && c.trace.screenGeneration == c.picDiagram.screenGeneration();
}

// Draws the crosshair at the stored position again with the pen it was drawn with, and
// puts the plot area's pen back as it was.
template <typename Run>
void drawAgain(Crosshair& c, Run&& run) {
    Surface& pic = c.picDiagram;
    const PenSaver saved(pic);
    Pen pen = c.trace.pen;
    pen.mode = DrawMode::XorPen;
    pic.SetPen(pen);
    drawCrosshairLines(pic, c.settings.cursorLastX, c.settings.cursorLastY, run);
}

template <typename Run>
void takeAway(Crosshair& c, Run&& run) {
    c.trace.shown = false;
    drawAgain(c, run);
}

// The XOR pen in the crosshair's style (and width, where the look gives one) that a move
// draws with; the colour is the press's.
void takeUpCrosshairPen(Crosshair& c) {
    Surface& pic = c.picDiagram;
    pic.SetDrawMode(DrawMode::XorPen);
    pic.SetDrawStyle(c.settings.cursorStyle);
    if (c.settings.cursorWidth) {
        pic.SetDrawWidth(*c.settings.cursorWidth);
    }
}

void setCaption(const std::function<void(const QString&)>& set, const QString& text) {
    if (set) {
        set(text);
    }
}

void setReadouts(Crosshair& c, float x, float y) {
    setCaption(c.readout.setXCaption, QStringLiteral("X: ") + FormatReadout(x));
    setCaption(c.readout.setYCaption, QStringLiteral(" Y: ") + FormatReadout(y));
}

} // namespace

void ToggleCrosshairPixels(Crosshair& c) {
    if (onScreen(c)) {
        drawAgain(c, direct);
    }
}

void RestyleCrosshair(Crosshair& c, const std::function<void()>& redraw) {
    Surface& pic = c.picDiagram;
    const ChangeBatch batch(pic);
    const bool shown = onScreen(c);
    if (shown) {
        takeAway(c, direct);
    }
    redraw();
    if (!shown) {
        return;
    }
    pic.SetForeColor(c.settings.cursorColour);
    takeUpCrosshairPen(c);
    pic.SetAutoRedraw(false);
    drawCrosshairLines(pic, c.settings.cursorLastX, c.settings.cursorLastY, direct);
    c.trace = {true, pic.screenGeneration(), pic.state().pen};
}

// Only a crosshair that is still on the screen is taken away: one can be left over when a
// press arrives before the release of the last drag (a lost pointer grab), and one cannot
// be there at all when a move or release arrives without a press, or after the screen was
// replaced by a plot or clear command in the middle of a drag. Drawing blindly in those
// cases would leave a crosshair behind or draw a new one.

// Each handler reports what it drew once it is done, after the readouts (see ChangeBatch).

void picDiagram_MouseDown(Crosshair& c, std::int16_t button, std::int16_t, float x, float y) {
    if (button != LeftButton) {
        return;
    }
    const ChangeBatch batch(c.picDiagram);
    if (onScreen(c)) {
        takeAway(c, direct);
    }
    c.trace.shown = false;
    c.picDiagram.SetAutoRedraw(false);
    c.settings.cursorLastX = NoPosition;
    c.settings.cursorLastY = NoPosition;
    c.picDiagram.SetForeColor(c.settings.cursorColour);
    setReadouts(c, x, y);
}

void picDiagram_MouseMove(Crosshair& c, std::int16_t button, std::int16_t, float x, float y) {
    if (button != LeftButton) {
        return;
    }
    Surface& pic = c.picDiagram;
    const ChangeBatch batch(pic);
    takeUpCrosshairPen(c);
    // The trace stands in for the test against the marker: a press stores the marker and
    // leaves nothing shown, and the trace also knows about a replaced screen and about a
    // crosshair that was really drawn at the marker's position.
    if (onScreen(c)) {
        takeAway(c, direct);
    }
    drawCrosshairLines(pic, x, y, direct);
    c.trace = {true, pic.screenGeneration(), pic.state().pen};
    c.settings.cursorLastX = x;
    c.settings.cursorLastY = y;
    setReadouts(c, x, y);
}

void picDiagram_MouseUp(Crosshair& c, std::int16_t button, std::int16_t, float, float) {
    if (button != LeftButton) {
        return;
    }
    Surface& pic = c.picDiagram;
    const ChangeBatch batch(pic);
    pic.SetDrawMode(DrawMode::XorPen);
    if (onScreen(c)) {
        takeAway(c, protectedStep);
    }
    c.trace.shown = false;
    protectedStep([&] { pic.SetDrawMode(DrawMode::CopyPen); });
    protectedStep([&] { pic.SetDrawStyle(DrawStyle::Solid); });
    protectedStep([&] { pic.SetAutoRedraw(true); });
    // A swallowed failure leaves nothing on record, so there is no error state to clear.
    protectedStep([&] { setCaption(c.readout.setXCaption, QString()); });
    protectedStep([&] { setCaption(c.readout.setYCaption, QString()); });
}

} // namespace telvaro
