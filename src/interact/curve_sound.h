// The plot area heard: Space plays the followed curve (or curve 1) as one tone sweeping
// from the crosshair's column to the right edge, with the crosshair riding along, and each
// step along a followed curve sounds its sample's pitch.
#pragma once

#include "interact/keyboard_crosshair.h"
#include "sound/tone_player.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace telvaro {

// Keys and focus of the plot area, turned into tones. Install it as the plot area's event
// filter after the keyboard crosshair, so that it hears the keys first:
// - Space, after a plot, plays curve k (the followed one, else curve 1) from the
//   crosshair's column (from where the last sweep was stopped when the crosshair is not
//   shown, from the left edge when neither, or when the crosshair stands at the right
//   edge) to the right edge, FullSweepSeconds for the whole width. The crosshair shows the
//   column being heard; nothing is told while it plays, and where it ends or stops is told
//   once then. Before a plot, or for a curve the plot did not draw, Space plays the short
//   low "nothing here" tone;
// - any key, a mouse press or a left release in the plot area and the focus leaving it
//   (the window losing it too) stop the sweep; the key then does what it does (Space only stops);
// - a step of the crosshair along a followed curve plays ScrubSeconds of its sample;
// - while a mouse button holds the crosshair, Space does nothing.
// Without a sound device, Space is answered with "No sound device", once until a tone has
// been heard again (a step's tone that finds none says nothing: its readout is told), and
// the keys go on working. A server that goes away during a sweep ends it where it was
// heard: its readout is told there, then "Sound device lost".
class CurveSound : public QObject {
    Q_OBJECT
public:
    CurveSound(KeyboardCrosshair& keys, const Surface& picDiagram, QObject* parent = nullptr);

    bool sweeping() const { return sweep_.has_value(); }
    // Whether the crosshair is being moved along with the tone: its timer runs.
    bool riding() const { return rideTimer_.isActive(); }
    // What plays the tones, for whoever waits on what became of a play.
    const TonePlayer& player() const { return player_; }
    // Starts the sweep, or the "nothing here" tone; stops a sweep that plays.
    void space();
    // Stops the sweep, if one plays: the crosshair stays at the column heard last.
    void stop();
    // The short low "nothing here" tone, for a key that found nothing to go to.
    void nothingHere();

signals:
    // A message for a screen reader (the sound device missing, or lost).
    void spokenMessage(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Playing {
        std::uint64_t id = 0;
        int curve = 0;
        int firstColumn = 0;
        int column = 0; // shown last
        double secondsPerNote = 0;
        bool heard = false;
        bool lost = false; // the server went away under it
    };

    void ride();
    void started(std::uint64_t id);
    void ended(std::uint64_t id, bool completed);
    void noDevice(std::uint64_t id);
    void lost(std::uint64_t id);
    void scrub(int k, int column);

    KeyboardCrosshair& keys_;
    const Surface& picDiagram_;
    TonePlayer player_;
    QTimer rideTimer_;
    std::optional<Playing> sweep_;
    std::optional<int> resume_; // where the last sweep was stopped
    std::uint64_t spaceId_ = 0; // the last play Space asked for
    bool missingTold_ = false;
};

} // namespace telvaro
