// A sound server of the test's own, with one null sink, on a socket in a runtime directory
// and a home of its own: PulseAudio, or PipeWire with WirePlumber and its PulseAudio service
// as a GNOME desktop plays sound (TELVARO_SOUND_SERVER=pipewire). And a recording of what
// that sink plays, taken from its monitor with parec as it comes.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

namespace telvaro::e2e {

constexpr int SoundRate = 44100; // frames per second of the sink and of the recording

class SoundServer {
public:
    enum class Kind { PulseAudio, PipeWire };
    // The kind TELVARO_SOUND_SERVER names ("pipewire"), else PulseAudio.
    static Kind kindOfThisRun();
    static QString nameOf(Kind kind);

    // Starts the server and waits until it answers; check ok().
    explicit SoundServer(Kind kind = kindOfThisRun());
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool ok() const { return ok_; }
    Kind kind() const { return kind_; }

    // What a server does to its clients: gone at once (SIGKILL, as a crash), stopped
    // (SIGSTOP: it holds its clients' connections and answers none), going on again, and
    // started afresh on the same socket, with the same sink (check ok()).
    void kill();
    void pause();
    void resume();
    void restart();
    // env with what a client needs to play on this server and on no other: its address,
    // and a client configuration that starts no server of its own.
    QProcessEnvironment clientEnvironment(QProcessEnvironment env) const;
    // The same with an address where no server listens.
    static QProcessEnvironment noServerEnvironment(QProcessEnvironment env, const QString& dir);
    QString log() const;
    // Whether the server's own threads run in real time, in words for a failure's message.
    // A desktop gives PipeWire real-time scheduling (through RTKit); a machine that gives
    // none (a container, a user without the right) leaves its graph to miss a cycle on a
    // busy machine, which is heard as a gap of one cycle in whatever plays.
    QString scheduling() const;

private:
    bool start();
    QString socket() const;

    Kind kind_;
    QTemporaryDir dir_;
    // The server's processes, in the order they start (PipeWire: pipewire, wireplumber,
    // pipewire-pulse).
    std::vector<std::unique_ptr<QProcess>> processes_;
    QString log_;
    bool ok_ = false;
};

// What the sink plays from now on, 16-bit stereo at SoundRate: left and right apart.
class Recording {
public:
    explicit Recording(const SoundServer& server);
    ~Recording();
    bool ok() const { return ok_; }

    // Takes in what parec has written so far, waiting up to waitMs for more.
    void take(int waitMs = 10);
    std::int64_t frames() const { return std::int64_t(left.size()); }

    std::vector<float> left, right;

private:
    std::unique_ptr<QProcess> parec_;
    QByteArray partial_;
    bool ok_ = false;
};

// A stretch of sound in a recording, in frames: [begin, end).
struct Stretch {
    std::int64_t begin = 0, end = 0;
    double seconds() const { return double(end - begin) / SoundRate; }
};

// The stretches of sound from frame `from` on: 5 ms pieces louder than a whisper, with
// gaps of under gapMs bridged. A stretch still sounding at the end of the recording is
// left out.
std::vector<Stretch> stretchesOfSound(const Recording& r, std::int64_t from = 0, int gapMs = 20);

// The frequency of left + right over [begin, end), from its zero crossings, interpolated
// between samples; 0 where there are fewer than three.
double frequencyOf(const Recording& r, std::int64_t begin, std::int64_t end);

// Root mean square of one channel over [begin, end).
double rmsOf(const std::vector<float>& channel, std::int64_t begin, std::int64_t end);

} // namespace telvaro::e2e
