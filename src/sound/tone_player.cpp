// The player's own thread writes the tone to the sound server in small pieces, so that a
// stop is heard at once and nothing the server does can hold up the window.
#include "tone_player.h"

#include <QLibrary>
#include <QMetaObject>

#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>

namespace telvaro {

namespace {

constexpr int Rate = 44100;
constexpr int Channels = 2;
// What is kept written ahead of the speaker, by the server's own count: a busy machine can
// keep the player's thread from running for tens of milliseconds, and a server that runs
// dry plays a gap. A stop is heard at once all the same: what is ahead is flushed unheard.
constexpr int AheadMs = 150;
constexpr int AheadFrames = Rate * AheadMs / 1000;
// Of that, what the server itself renders ahead into the device: not every server can take
// it back on a flush, so it is kept short.
constexpr int DeviceMs = 10;
constexpr int PieceMs = 5;
constexpr int PieceFrames = Rate * PieceMs / 1000;
// Silence written after every tone, played to its end or cut short. PipeWire's resampler
// keeps the last few milliseconds of what it was given until more comes, and plays them
// at the start of the next tone: a tone would end cut (a click) and the next would open
// with a shard of the last. Silence after each tone pushes its end out whole and leaves a
// quiet gap before the next, wider than what any server was seen to hold back (5 ms).
constexpr int PadMs = 25;
constexpr int PadFrames = Rate * PadMs / 1000;
// Silence written before every tone. A stream that starts (or starts again after running
// dry) is mixed in where the server's sink has already rendered ahead, and PulseAudio drops
// what falls before that point: the tone would open cut, at a third of its level. What it
// drops of this is silence.
constexpr int LeadMs = 10;
constexpr int LeadFrames = Rate * LeadMs / 1000;
constexpr double Loudness = 0.3;      // of full scale: clear, and well short of clipping
constexpr double FadeSeconds = 0.004; // rise and fall of every tone, so none clicks

// The few entry points of the server's simple client library, looked up when it is
// first needed. The library is not linked: it and what it pulls in would load with the
// program, for every user, at every start.
struct PulseSimple {
    decltype(&pa_simple_new) open = nullptr;
    decltype(&pa_simple_write) write = nullptr;
    decltype(&pa_simple_flush) flush = nullptr;
    decltype(&pa_simple_get_latency) latency = nullptr;
    decltype(&pa_simple_free) close = nullptr;

    bool load() {
        static QLibrary library(QStringLiteral("pulse-simple"), 0);
        if (!library.isLoaded() && !library.load()) {
            return false;
        }
        open = reinterpret_cast<decltype(open)>(library.resolve("pa_simple_new"));
        write = reinterpret_cast<decltype(write)>(library.resolve("pa_simple_write"));
        flush = reinterpret_cast<decltype(flush)>(library.resolve("pa_simple_flush"));
        latency = reinterpret_cast<decltype(latency)>(library.resolve("pa_simple_get_latency"));
        close = reinterpret_cast<decltype(close)>(library.resolve("pa_simple_free"));
        return open && write && flush && latency && close;
    }
};

struct Request {
    std::uint64_t id = 0;
    std::vector<Note> notes;
    double framesPerNote = 0;
    bool glide = false;
};

// Fills frames [from, from + count) of a play into out (interleaved left, right), keeping
// the phase from piece to piece so the tone is continuous.
class Synth {
public:
    explicit Synth(const Request& r) : r_(r) {
        total_ = std::int64_t(std::llround(double(r.notes.size()) * r.framesPerNote));
    }
    std::int64_t total() const { return total_; }

    void fill(std::int64_t from, int count, std::int16_t* out) {
        const double fade = FadeSeconds * Rate;
        for (int f = 0; f < count; ++f) {
            const std::int64_t frame = from + f;
            const double at = double(frame) / r_.framesPerNote;
            const auto i = std::min(std::size_t(at), r_.notes.size() - 1);
            const Note& n = r_.notes[i];
            double hz = n.hz;
            double pan = n.pan;
            if (r_.glide && i + 1 < r_.notes.size()) {
                // From the middle of one note to the middle of the next.
                const Note& next = r_.notes[i + 1];
                const double t = std::clamp(at - double(i) - 0.5, 0.0, 1.0);
                if (n.hz > 0 && next.hz > 0) {
                    hz = n.hz * std::pow(next.hz / n.hz, t);
                }
                pan = n.pan + (next.pan - n.pan) * t;
            }
            // Silence where there is no value, reached and left smoothly.
            const double target = hz > 0 ? 1.0 : 0.0;
            gain_ += (target - gain_) / fade;
            if (hz > 0) {
                lastHz_ = hz;
            }
            phase_ += 2 * std::numbers::pi * lastHz_ / Rate;
            if (phase_ > 2 * std::numbers::pi) {
                phase_ -= 2 * std::numbers::pi;
            }
            // Rise and fall along a raised cosine: it leaves and reaches silence with no
            // slope, where a straight ramp would still be a step at 0.1 of the level in
            // its last half millisecond.
            const double ramp = std::clamp(
                std::min(double(frame + 1) / fade, double(total_ - frame) / fade), 0.0, 1.0);
            const double edge = std::pow(std::sin(std::numbers::pi / 2 * ramp), 2);
            const double v = Loudness * gain_ * edge * std::sin(phase_);
            // Equal power from left to right: the tone is as loud in the middle as at
            // the sides.
            const double angle = (std::clamp(pan, -1.0, 1.0) + 1) * std::numbers::pi / 4;
            out[2 * f] = std::int16_t(std::lround(32767 * v * std::cos(angle)));
            out[2 * f + 1] = std::int16_t(std::lround(32767 * v * std::sin(angle)));
        }
    }

private:
    const Request& r_;
    std::int64_t total_ = 0;
    double phase_ = 0;
    double gain_ = 0;
    double lastHz_ = 0;
};

} // namespace

// What the window's thread and the player's thread share. The player's thread keeps it
// alive on its own, so a thread that has not finished when the player goes (one waiting on
// a server that does not answer) touches nothing that has gone.
struct TonePlayer::Shared {
    std::mutex m;
    std::condition_variable wake;
    std::condition_variable done;
    std::optional<Request> pending;
    std::atomic<std::uint64_t> wanted{0}; // the play that may sound; any other stops
    std::atomic<std::uint64_t> playing{0};
    std::atomic<std::int64_t> heardFrames{0};
    bool quit = false;
    bool finished = false;
    TonePlayer* receiver = nullptr; // null once the player has gone
    std::thread thread;

    // Calls fn on the player in the window's thread, if the player is still there.
    template <class F>
    void tell(F fn) {
        std::lock_guard lock(m);
        if (receiver) {
            TonePlayer* p = receiver;
            QMetaObject::invokeMethod(
                p, [p, fn] { fn(p); }, Qt::QueuedConnection);
        }
    }

    void run();
};

void TonePlayer::Shared::run() {
    PulseSimple pulse;
    bool loaded = false;
    pa_simple* stream = nullptr;
    std::vector<std::int16_t> piece(std::size_t(PieceFrames * Channels));
    std::vector<std::int16_t> opening(
        std::size_t((LeadFrames + AheadFrames + PadFrames) * Channels));
    const std::vector<std::int16_t> silence(std::size_t(PadFrames * Channels), 0);
    for (;;) {
        Request r;
        {
            std::unique_lock lock(m);
            wake.wait(lock, [this] { return quit || pending; });
            if (quit) {
                break;
            }
            r = std::move(*pending);
            pending.reset();
        }
        if (r.id != wanted || r.notes.empty()) {
            continue;
        }
        // A stream whose server has gone (restarted, crashed) is found dead here, before
        // the tone, and a new one opened in its place: the tone is not lost to it.
        if (stream) {
            int error = 0;
            if (pulse.latency(stream, &error) == pa_usec_t(-1)) {
                pulse.close(stream);
                stream = nullptr;
            }
        }
        if (!stream) {
            loaded = loaded || pulse.load();
            if (loaded) {
                const pa_sample_spec format{PA_SAMPLE_S16LE, Rate, Channels};
                const auto bytes = [](int ms) {
                    return std::uint32_t(Rate * ms / 1000 * Channels * sizeof(std::int16_t));
                };
                // The server gives the device tlength - 2 minreq of it, and asks for
                // more once minreq is missing: with minreq past what is kept ahead, the
                // device's share stays at DeviceMs and there is always room for the next
                // piece, so a write never waits on the server (and a stop never waits on
                // a write). Playing starts with the first frame, and after a gap goes on
                // with the next: a short tone is never held back waiting for more.
                constexpr int RequestMs = AheadMs + 2 * PieceMs;
                pa_buffer_attr attr{};
                attr.maxlength = std::uint32_t(-1);
                attr.tlength = bytes(DeviceMs + 2 * RequestMs);
                attr.prebuf = Channels * sizeof(std::int16_t);
                attr.minreq = bytes(RequestMs);
                attr.fragsize = std::uint32_t(-1);
                int error = 0;
                stream = pulse.open(nullptr, "Telvaro", PA_STREAM_PLAYBACK, nullptr, "Audio graph",
                                    &format, nullptr, &attr, &error);
            }
            if (!stream) {
                tell([id = r.id](TonePlayer* p) { emit p->noDevice(id); });
                continue;
            }
        }
        heardFrames = 0;
        playing = r.id;
        tell([id = r.id](TonePlayer* p) { emit p->started(id); });
        Synth synth(r);
        std::int64_t written = 0;
        // Of the frames written, those of the tone itself: the silence after it is never
        // counted as heard.
        std::int64_t toneFrames = synth.total();
        bool failed = false;
        // How far ahead of the speaker the play is, in microseconds (0 when the server
        // cannot tell); what has been heard follows from it, for the crosshair. A server
        // that has gone leaves what was heard last as it was.
        const auto aheadNow = [&] {
            int error = 0;
            const pa_usec_t ahead = pulse.latency(stream, &error);
            if (ahead == pa_usec_t(-1) && error != PA_ERR_NODATA) {
                failed = true;
                return pa_usec_t(0);
            }
            const pa_usec_t us = ahead == pa_usec_t(-1) ? 0 : ahead;
            heardFrames = std::clamp<std::int64_t>(
                written - LeadFrames - std::int64_t(us * Rate / 1000000), 0, toneFrames);
            return us;
        };
        // A piece's time, or less if the play is stopped or replaced.
        const auto pause = [&] {
            std::unique_lock lock(m);
            wake.wait_for(lock, std::chrono::milliseconds(PieceMs),
                          [&] { return quit || wanted != r.id; });
        };
        const auto writeOut = [&](const std::int16_t* data, int count) {
            int error = 0;
            failed =
                failed || pulse.write(stream, data, std::size_t(count) * Channels * 2, &error) < 0;
            written += count;
        };
        // The lead, the tone's first AheadMs and, for a tone no longer than that, the
        // silence after it go out in one write. The server plays from the first frame it
        // is given, so a tone written out piece by piece from its start would have
        // nothing ahead of it: a thread held up then (a busy machine does that for tens
        // of milliseconds) lets the server run dry in the middle of the tone, and a step's
        // tone, all of it, would be heard with a gap.
        const std::int64_t first = std::min<std::int64_t>(synth.total(), AheadFrames);
        bool padded = first == synth.total();
        const std::int64_t openingFrames = LeadFrames + first + (padded ? PadFrames : 0);
        std::fill(opening.begin(), opening.begin() + LeadFrames * Channels, 0);
        synth.fill(0, int(first), opening.data() + LeadFrames * Channels);
        std::fill(opening.begin() + (LeadFrames + first) * Channels,
                  opening.begin() + openingFrames * Channels, 0);
        writeOut(opening.data(), int(openingFrames));
        while (written - LeadFrames < synth.total() && wanted == r.id && !failed) {
            if (aheadNow() >= pa_usec_t(AheadMs) * 1000 || failed) {
                pause();
                continue;
            }
            const std::int64_t at = written - LeadFrames;
            const int count = int(std::min<std::int64_t>(PieceFrames, synth.total() - at));
            synth.fill(at, count, piece.data());
            writeOut(piece.data(), count);
        }
        bool completed = written - LeadFrames >= synth.total() && !failed && wanted == r.id;
        int error = 0;
        if (!completed && !failed) {
            toneFrames = std::clamp<std::int64_t>(written - LeadFrames, 0, toneFrames);
            pulse.flush(stream, &error); // never heard, its silence after it neither
            padded = false;
        }
        if (!failed && !padded) {
            writeOut(silence.data(), PadFrames);
        }
        // What the server still holds of the tone is waited out a piece at a time rather
        // than drained: a stop still cuts it short, the crosshair rides on to the end, and
        // some servers tell of a drain only long after the last sample has been heard.
        if (completed) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (wanted == r.id && !failed && heardFrames < toneFrames &&
                   std::chrono::steady_clock::now() < end) {
                pause();
                aheadNow();
            }
            if (wanted != r.id) {
                completed = false;
                pulse.flush(stream, &error); // never heard
                writeOut(silence.data(), PadFrames);
            }
            completed = completed && !failed;
        }
        if (failed) {
            // The server went away: that is told before the play's end, and the next play
            // opens the device again. What was heard stays as it was last known, for the
            // crosshair to stop where the sound did.
            pulse.close(stream);
            stream = nullptr;
            tell([id = r.id](TonePlayer* p) { emit p->lost(id); });
        }
        tell([id = r.id, completed](TonePlayer* p) { emit p->ended(id, completed); });
    }
    if (stream) {
        int error = 0;
        pulse.flush(stream, &error);
        pulse.close(stream);
    }
    std::lock_guard lock(m);
    finished = true;
    done.notify_all();
}

TonePlayer::TonePlayer(QObject* parent) : QObject(parent) {}

TonePlayer::~TonePlayer() {
    if (!shared_) {
        return;
    }
    std::unique_lock lock(shared_->m);
    shared_->receiver = nullptr;
    shared_->quit = true;
    shared_->wanted = 0;
    shared_->wake.notify_all();
    // A play stops within a piece; only a server that does not answer holds the thread
    // longer, and the window does not wait for that.
    if (shared_->done.wait_for(lock, std::chrono::seconds(2),
                               [this] { return shared_->finished; })) {
        lock.unlock();
        shared_->thread.join();
    } else {
        lock.unlock();
        shared_->thread.detach();
    }
}

std::uint64_t TonePlayer::play(std::vector<Note> notes, double secondsPerNote, bool glide) {
    if (!shared_) {
        shared_ = std::make_shared<Shared>();
        shared_->receiver = this;
        shared_->thread = std::thread([s = shared_] { s->run(); });
    }
    const std::uint64_t id = ++last_;
    std::lock_guard lock(shared_->m);
    shared_->pending = Request{id, std::move(notes), secondsPerNote * Rate, glide};
    shared_->wanted = id;
    shared_->wake.notify_all();
    return id;
}

void TonePlayer::stop() {
    if (shared_) {
        std::lock_guard lock(shared_->m);
        shared_->wanted = 0;
        shared_->pending.reset();
        shared_->wake.notify_all(); // the player's thread, waiting for room, flushes now
    }
}

double TonePlayer::heardSeconds(std::uint64_t id) const {
    if (!shared_ || shared_->playing != id) {
        return 0;
    }
    return double(shared_->heardFrames) / Rate;
}

} // namespace telvaro
