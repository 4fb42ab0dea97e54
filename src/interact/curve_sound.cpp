// The sweep, its ride and its stops; the tones themselves are the player's.
#include "curve_sound.h"

#include "sound/audio_graph.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace telvaro {

namespace {

constexpr int RideMs = 10; // how often the crosshair catches up with the tone

bool isSpace(const QKeyEvent& e) {
    const Qt::KeyboardModifiers others = e.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return e.key() == Qt::Key_Space && others == Qt::NoModifier;
}

} // namespace

CurveSound::CurveSound(KeyboardCrosshair& keys, const Surface& picDiagram, QObject* parent)
    : QObject(parent), keys_(keys), picDiagram_(picDiagram) {
    rideTimer_.setInterval(RideMs);
    rideTimer_.setTimerType(Qt::PreciseTimer);
    connect(&rideTimer_, &QTimer::timeout, this, &CurveSound::ride);
    connect(&player_, &TonePlayer::started, this, &CurveSound::started);
    connect(&player_, &TonePlayer::ended, this, &CurveSound::ended);
    connect(&player_, &TonePlayer::noDevice, this, &CurveSound::noDevice);
    connect(&player_, &TonePlayer::lost, this, &CurveSound::lost);
    connect(&keys_, &KeyboardCrosshair::steppedOnCurve, this, &CurveSound::scrub);
}

void CurveSound::space() {
    if (sweep_) {
        stop();
        return;
    }
    if (keys_.mouseHeld()) {
        return; // the mouse has the crosshair, and the keys do nothing
    }
    const TracedCurves* traced = keys_.traced();
    const int curve = keys_.shown() && keys_.followedCurve() != 0 ? keys_.followedCurve() : 1;
    if (!traced || !traced->traced[std::size_t(curve)]) {
        spaceId_ = player_.play({Note{NothingHereHz, 0}}, NothingHereSeconds, false);
        return;
    }
    const int last = picDiagram_.pixelWidth() - 1;
    int from = keys_.shown() ? keys_.position().x() : resume_.value_or(0);
    if (from >= last) {
        from = 0; // heard to its end: from the start again
    }
    Sweep s = SweepOf(picDiagram_, *traced, curve, from);
    Playing p;
    p.curve = curve;
    p.firstColumn = s.firstColumn;
    p.column = -1;
    p.secondsPerNote = s.secondsPerNote;
    p.id = spaceId_ = player_.play(std::move(s.notes), s.secondsPerNote, true);
    sweep_ = p;
    resume_.reset();
}

void CurveSound::stop() {
    if (!sweep_) {
        return;
    }
    player_.stop();
    rideTimer_.stop();
    if (sweep_->heard) {
        resume_ = sweep_->column;
    }
    sweep_.reset();
    keys_.holdSpeech(false); // where it stopped, told once
}

void CurveSound::nothingHere() {
    if (!sweep_) {
        player_.play({Note{NothingHereHz, 0}}, NothingHereSeconds, false);
    }
}

void CurveSound::started(std::uint64_t id) {
    missingTold_ = false;
    if (!sweep_ || sweep_->id != id) {
        return;
    }
    sweep_->heard = true;
    keys_.holdSpeech(true);
    ride();
    rideTimer_.start();
}

void CurveSound::ride() {
    if (!sweep_ || !sweep_->heard) {
        return;
    }
    const int last = picDiagram_.pixelWidth() - 1;
    const int column = std::min(
        last, sweep_->firstColumn +
                  int(std::floor(player_.heardSeconds(sweep_->id) / sweep_->secondsPerNote)));
    if (column != sweep_->column && keys_.showOnCurve(sweep_->curve, column)) {
        sweep_->column = column;
    }
}

void CurveSound::ended(std::uint64_t id, bool completed) {
    if (!sweep_ || sweep_->id != id) {
        return; // a scrub tone, or a sweep already stopped
    }
    rideTimer_.stop();
    const int last = picDiagram_.pixelWidth() - 1;
    if (completed) {
        keys_.showOnCurve(sweep_->curve, last);
    } else {
        ride(); // the last the player knew was heard
        resume_ = sweep_->column;
    }
    const bool lost = sweep_->lost;
    sweep_.reset();
    keys_.holdSpeech(false);
    if (lost) {
        emit spokenMessage(QStringLiteral("Sound device lost"));
    }
}

void CurveSound::lost(std::uint64_t id) {
    if (sweep_ && sweep_->id == id) {
        sweep_->lost = true;
    }
}

void CurveSound::noDevice(std::uint64_t id) {
    if (sweep_ && sweep_->id == id) {
        sweep_.reset();
    }
    // Told for Space only: a step's readout is not to be talked over by it.
    if (id == spaceId_ && !missingTold_) {
        missingTold_ = true;
        emit spokenMessage(QStringLiteral("No sound device"));
    }
}

void CurveSound::scrub(int k, int column) {
    if (sweep_) {
        return;
    }
    if (const TracedCurves* traced = keys_.traced()) {
        if (const std::optional<Note> n = NoteOf(picDiagram_, *traced, k, column)) {
            player_.play({*n}, ScrubSeconds, false);
        }
    }
}

bool CurveSound::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* e = static_cast<const QKeyEvent*>(event);
        if (isSpace(*e)) {
            if (!e->isAutoRepeat()) {
                space(); // a held Space neither stops nor starts again and again
            }
            return true;
        }
        stop();
        break;
    }
    case QEvent::MouseButtonRelease:
        // A left release takes the crosshair away (see KeyboardCrosshair), even one whose
        // press the plot area never saw: the ride would only bring it back.
        if (static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton) {
            stop();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusOut:
    case QEvent::Hide:
        stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace telvaro
