// The crosshair driven from the keyboard while the plot area has the focus. It is the
// mouse crosshair: its keys call the same three handlers, as a held left button would.
#pragma once

#include "interact/crosshair.h"
#include "plot/traced_features.h"
#include "plot/traced_samples.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QKeyEvent;

namespace telvaro {

// What a key does to the keyboard crosshair.
enum class CrosshairKey {
    Left,     // one pixel column left (Shift: ten)
    Right,    // one pixel column right (Shift: ten)
    Up,       // one pixel row up (Shift: ten); ends following a curve
    Down,     // one pixel row down (Shift: ten); ends following a curve
    Home,     // the left inner edge
    End,      // the right inner edge
    PageUp,   // the top inner edge; ends following a curve
    PageDown, // the bottom inner edge; ends following a curve
    Curve1,   // onto curve 1's sample in the crosshair's column, and follow it
    Curve2,   // the same for curve 2
    Curve3,   // the same for curve 3
    // The jumps: onto the followed curve (curve 1 when none is followed), following it.
    NextTurn,      // its next peak or valley to the right
    PreviousTurn,  // its next peak or valley to the left
    NextCross,     // the next column to the right where another curve crosses it
    PreviousCross, // the same to the left
    // To the next vertical grid line (the edges included), keeping a followed curve.
    NextGridLine,
    PreviousGridLine,
};

// The crosshair key a key event means: the arrows, Home, End, Page Up and Page Down, with
// or without Shift, from the main keys or the keypad, the digits 1, 2 and 3, ']' and '['
// for the turning points, '.' and ',' for the crossings, and G and Shift+G for the grid
// lines (the brackets may need AltGr, which counts as no modifier here). nullopt
// for every other key and for any of them held with Ctrl, Alt or Meta (those belong to the
// window's access keys and to the desktop).
std::optional<CrosshairKey> CrosshairKeyOf(const QKeyEvent& e);

// Keys and focus of the plot area, turned into calls of the crosshair handlers with button
// 1 at the keyboard's own position, kept in logical pixels of the inner area and handed to
// the handlers in the plot area's current scale, as the mouse's positions are:
// - the first crosshair key shows the crosshair (MouseDown and MouseMove, as a press of
//   the mouse there) at the key's target: Home, End, Page Up and Page Down at their edge,
//   1 to 3 on the curve's sample in the column where the keyboard last left the
//   crosshair (the centre of the inner area the first time), and an arrow right there,
//   without a step, since a step from a place not yet seen could not be aimed;
// - each further crosshair key is a MouseMove to the position it leads to, which never
//   leaves the inner area;
// - Escape, the focus leaving the plot area (which also happens when the window is
//   deactivated) and a mouse press in the plot area take it away with MouseUp. The press
//   then goes on to the plot area, where it starts a drag of the mouse crosshair. A left
//   release that reaches the plot area without its press takes it away too.
// Curve keys work only while a plot is shown (setTracedCurves), and only for a curve the
// plot traced: a hidden curve's key does nothing, as does every curve key before the
// first plot and after a clear. While a curve is followed, Left, Right, Home and End keep
// the horizontal line on that curve's sample in each new column.
// The jumps move as the other keys do (a first one shows the crosshair at its target at
// once); one with nowhere to go does nothing but emit nothingThere. A jump's readout says
// what it landed on ("; peak", "; valley", "; crosses curve 3").
// While a mouse button is held in the plot area (any button, the second press of a
// double-click too, and until the last of them is released), the mouse owns the
// crosshair and the keys do nothing.
class KeyboardCrosshair : public QObject {
    Q_OBJECT
public:
    // Drives `crosshair`, whose surface is the plot area's. Install it as the event filter
    // of the plot area's widget to hand it that widget's keys, focus and mouse presses.
    explicit KeyboardCrosshair(Crosshair& crosshair, QObject* parent = nullptr);

    // What the plot now on the screen traced; nullopt before the first plot and after a
    // clear.
    void setTracedCurves(std::optional<TracedCurves> traced);

    // One crosshair key; Shift makes the steps ten pixels. False when it did nothing.
    bool key(CrosshairKey key, bool shift = false);
    // Takes the crosshair away (MouseUp), if it is shown.
    void release();
    // Shows the crosshair on curve k's sample in that column and follows the curve, as
    // the curve key would there; false where the curve has no sample or the mouse holds
    // the crosshair.
    bool showOnCurve(int k, int column);
    // Shows the crosshair in that column, on the followed curve's sample there when one is
    // followed (and it has one), else in the row where the keyboard last left it; false
    // while the mouse holds the crosshair.
    bool showInColumn(int column);
    // While held, moves are not told (a tone that plays would be talked over); released,
    // where the crosshair then is, is told once.
    void holdSpeech(bool hold);
    // What the plot on the screen traced, or null before the first plot and after a clear.
    const TracedCurves* traced() const { return plotted_ ? &plotted_->traced : nullptr; }
    // What the jumps, the summary and the values table tell of that plot (its columns, turns,
    // crossings and grid lines), found once per plot on first use; null without a plot.
    const TracedFeatures* features();

    bool shown() const { return shown_; }
    // Whether a mouse button is held in the plot area: the mouse has the crosshair.
    bool mouseHeld() const { return mouseHeld_; }
    // Where the crosshair is, or will show on the next key: a logical pixel of the inner
    // area. While a curve is followed, the row its value falls in.
    QPoint position() const;
    // The curve followed (1..3), or 0.
    int followedCurve() const { return followed_; }
    // Whether anyone hears the spoken readout now (a screen reader). While it says no, a
    // move is not put into words and no text is emitted for it; the crosshair going away
    // is told all the same. Unset, every move is told.
    void setSpokenWhen(std::function<bool()> heard) { heard_ = std::move(heard); }

signals:
    // What a screen reader should say: emitted after every keyboard move with
    //   "X: <x> MHz, Y: <y> dB; curve 1 <v1>, curve 2 <v2>, curve 3 <v3>; following curve <k>"
    // where x and y are the crosshair's position and v1..v3 the traced samples in its
    // column, all in the readout's "0.###" format with the user's decimal separator, but
    // a whole number without the separator ("X: 0 MHz, Y: 1 dB", FormatSpokenReadout).
    // Only curves the shown plot traced are listed, and none before the first plot or
    // after a clear (the "; curve ..." part is then left out, and so are the units: the
    // plot area then measures in twips); "; following curve <k>" is there only while a
    // curve is followed, and after a jump what it landed on ("; peak", "; valley",
    // "; crosses curve 3", "; crosses curves 2 and 3") until the next key. Emitted with ""
    // when the crosshair goes away. Not emitted for a move while setSpokenWhen's test says
    // nobody hears it.
    void spokenReadoutChanged(const QString& text);
    // Any key moved or showed the crosshair; it now stands in that pixel column. Told even
    // while speech is held.
    void moved(int column);
    // A jump key found nothing more in its direction (or nothing plotted to jump along).
    void nothingThere();
    // A key moved the crosshair along curve k (Left, Right, Home, End, or the curve's own
    // key) to that pixel column. Not emitted while speech is held.
    void steppedOnCurve(int k, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the plot on the screen traced, with the samples of the column looked up last:
    // one record, so that a clear or another plot takes the cached samples with it.
    struct Plotted {
        TracedCurves traced;
        int column = -1;
        std::array<std::optional<float>, 4> samples{}; // by curve number
        std::optional<TracedFeatures> features;        // found on first use
    };

    // Moves the crosshair there (showing it if need be), following that curve (0: none).
    void go(QPoint pixel, int followed, bool horizontal, const QString& landedOn);
    void place(QPoint pixel);
    void update();
    std::optional<float> curveValue(int curve, int column);
    // Where a jump from column `from` lands, with what it says of the place.
    std::optional<int> jumpTarget(CrosshairKey key, int from, int curve, QString& said);

    Crosshair& crosshair_;
    std::optional<Plotted> plotted_;
    std::optional<QPoint> pixel_; // unset until the first key
    int followed_ = 0;
    float followedValue_ = 0;
    bool shown_ = false;
    bool mouseHeld_ = false;
    bool speechHeld_ = false;
    bool repeated_ = false; // the key being handled is a held key's repeat
    float x_ = 0, y_ = 0;   // what the handlers were last given
    QString landedOn_;      // what the last jump landed on, told with its readout
    std::function<bool()> heard_;
};

} // namespace telvaro
