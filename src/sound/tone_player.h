// Plays notes through the desktop's sound server (PulseAudio, or PipeWire's PulseAudio
// service). The server's client library is loaded, and the device opened, on the first
// play, never before: a program that is never asked to sound pays nothing for it at start.
#pragma once

#include "sound/audio_graph.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

namespace telvaro {

class TonePlayer : public QObject {
    Q_OBJECT
public:
    explicit TonePlayer(QObject* parent = nullptr);
    // Silences what plays; nothing is heard once the player has gone.
    ~TonePlayer() override;

    // Plays the notes one after another, each secondsPerNote long, in place of whatever
    // plays; with glide, the pitch slides from each note to the next, as one continuous
    // tone. Returns the play's number, which its signals carry.
    std::uint64_t play(std::vector<Note> notes, double secondsPerNote, bool glide);
    // Silences the play at once (within a few hundredths of a second).
    void stop();
    // How much of play `id` has been heard, in seconds; 0 until it has started. Once it is
    // over, what was heard of it, until the next play starts.
    double heardSeconds(std::uint64_t id) const;
    // The number of the last play asked for. Its end or noDevice is always told; a play
    // replaced before it began is told of no more.
    std::uint64_t lastPlay() const { return last_; }

signals:
    // Play `id` is being heard from now on.
    void started(std::uint64_t id);
    // Play `id` is over: played to its end (completed) or silenced.
    void ended(std::uint64_t id, bool completed);
    // Play `id` found no sound device: no server, or none that would open a stream.
    void noDevice(std::uint64_t id);
    // The sound server went away while play `id` sounded; its end is told next, and the
    // next play looks for a server afresh.
    void lost(std::uint64_t id);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::uint64_t last_ = 0;
};

} // namespace telvaro
