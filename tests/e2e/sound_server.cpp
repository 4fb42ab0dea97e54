// The test's own PulseAudio, its recording, and what a test reads out of a recording.
#include "sound_server.h"

#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <csignal>
#include <optional>

#include <sched.h>
#include <sys/prctl.h>

namespace telvaro::e2e {

namespace {

// A server or a recorder that goes with the test, even with one that crashes or is
// killed: it would otherwise outlive it for good.
// A server stopped with SIGSTOP takes no SIGTERM until it goes on again: those get SIGKILL.
void endWithTheTest(QProcess& p, int signal = SIGTERM) {
    p.setChildProcessModifier([signal] { ::prctl(PR_SET_PDEATHSIG, signal); });
}

QProcessEnvironment withConfig(QProcessEnvironment env, const QString& dir, const QString& server) {
    QFile conf(dir + QStringLiteral("/client.conf"));
    if (conf.open(QIODevice::WriteOnly)) {
        conf.write("autospawn = no\n");
    }
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), conf.fileName());
    env.insert(QStringLiteral("PULSE_SERVER"), server);
    return env;
}

} // namespace

SoundServer::Kind SoundServer::kindOfThisRun() {
    return qgetenv("TELVARO_SOUND_SERVER") == "pipewire" ? Kind::PipeWire : Kind::PulseAudio;
}

QString SoundServer::nameOf(Kind kind) {
    return kind == Kind::PipeWire ? QStringLiteral("PipeWire") : QStringLiteral("PulseAudio");
}

SoundServer::SoundServer(Kind kind) : kind_(kind) {
    ok_ = dir_.isValid() && start();
}

QString SoundServer::socket() const {
    return kind_ == Kind::PipeWire ? dir_.filePath(QStringLiteral("runtime/pulse/native"))
                                   : dir_.filePath(QStringLiteral("pulse.sock"));
}

bool SoundServer::start() {
    const QString runtime = dir_.filePath(QStringLiteral("runtime"));
    const QString home = dir_.filePath(QStringLiteral("home"));
    QDir().mkpath(runtime);
    QDir().mkpath(home);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), home);
    // Configuration and state of the server's own: none of the person's, none left behind.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("PIPEWIRE_REMOTE"));
    env.remove(QStringLiteral("PIPEWIRE_RUNTIME_DIR"));
    const auto launch = [&](const QString& program, const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        endWithTheTest(*p, SIGKILL);
        p->start(program, args);
        const bool started = p->waitForStarted(5000);
        processes_.push_back(std::move(p));
        return started;
    };
    const QProcessEnvironment client = clientEnvironment(QProcessEnvironment::systemEnvironment());
    const auto pactl = [&](const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        p.setProcessEnvironment(client);
        p.start(QStringLiteral("pactl"), args);
        const bool done = p.waitForFinished(3000) && p.exitCode() == 0;
        if (out) {
            *out = p.readAllStandardOutput();
        }
        return done;
    };
    if (kind_ == Kind::PulseAudio) {
        // -n: none of the machine's own configuration; as root, it runs all the same (with
        // a warning) as long as it is not told to be the system's server.
        if (!launch(QStringLiteral("pulseaudio"),
                    {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=false",
                     "--system=false", "--log-target=stderr", "-L",
                     "module-null-sink sink_name=graph rate=44100 channels=2", "-L",
                     "module-native-protocol-unix auth-anonymous=1 socket=" + socket()})) {
            return false;
        }
        return eventually([&] { return pactl({"info"}); }, 10000, 50);
    }
    const auto failed = [&](const QString& what) {
        log_ += what + QLatin1Char('\n');
        return false;
    };
    // PipeWire as Debian's GNOME runs it: the daemon, the session manager that links
    // streams to sinks, and the PulseAudio service the program talks to. Each waits for
    // the one before it; the sink is PipeWire's null sink at the graph's own rate.
    // The session manager opens no device of the machine's (its sound cards, Bluetooth
    // headsets, cameras): those are the person's server's. It plays on the null sink alone.
    const auto writeConfig = [&](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    const QString wireplumber = home + QStringLiteral("/.config/wireplumber/");
    if (!writeConfig(wireplumber + QStringLiteral("main.lua.d/51-no-devices.lua"),
                     "alsa_monitor.enabled = false\n"
                     "v4l2_monitor.enabled = false\n"
                     "libcamera_monitor.enabled = false\n") ||
        !writeConfig(wireplumber + QStringLiteral("bluetooth.lua.d/51-no-devices.lua"),
                     "bluez_monitor.enabled = false\n")) {
        return failed(QStringLiteral("no configuration for wireplumber"));
    }
    // WirePlumber will not run without a session bus: one of the server's own, never the
    // person's.
    {
        auto bus = std::make_unique<QProcess>();
        bus->setProcessEnvironment(env);
        bus->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithTheTest(*bus, SIGKILL);
        bus->start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        const QString address = busAddressOf(*bus);
        processes_.push_back(std::move(bus));
        if (address.isEmpty()) {
            return failed(QStringLiteral("no session bus"));
        }
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }
    if (!launch(QStringLiteral("pipewire"), {})) {
        return failed(QStringLiteral("pipewire did not start"));
    }
    if (!eventually([&] { return QFile::exists(runtime + QStringLiteral("/pipewire-0")); }, 10000,
                    20)) {
        return failed(QStringLiteral("pipewire made no socket"));
    }
    if (!launch(QStringLiteral("wireplumber"), {}) ||
        !launch(QStringLiteral("pipewire-pulse"), {})) {
        return failed(QStringLiteral("wireplumber or pipewire-pulse did not start"));
    }
    if (!eventually([&] { return pactl({"info"}); }, 10000, 50)) {
        return failed(QStringLiteral("pipewire-pulse did not answer"));
    }
    if (!pactl({"load-module", "module-null-sink", "sink_name=graph", "channels=2"})) {
        return failed(QStringLiteral("no null sink"));
    }
    // The sink the session manager links new streams to, as a desktop's settings make it.
    return eventually(
               [&] {
                   QByteArray info;
                   return pactl({"set-default-sink", "graph"}) && pactl({"info"}, &info) &&
                          info.contains("Default Sink: graph\n");
               },
               10000, 50) ||
           failed(QStringLiteral("the null sink did not become the default"));
}

void SoundServer::kill() {
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        if ((*it)->state() != QProcess::NotRunning) {
            ::kill(pid_t((*it)->processId()), SIGKILL);
            (*it)->waitForFinished(3000);
        }
        log_ += QString::fromLocal8Bit((*it)->readAll());
    }
    processes_.clear();
    if (kind_ == Kind::PipeWire) {
        // Its sockets and locks stay behind as a crash leaves them; a new server takes
        // them over.
        QFile::remove(dir_.filePath(QStringLiteral("runtime/pipewire-0.lock")));
    }
}

void SoundServer::pause() {
    for (auto& p : processes_) {
        ::kill(pid_t(p->processId()), SIGSTOP);
    }
}

void SoundServer::resume() {
    for (auto& p : processes_) {
        ::kill(pid_t(p->processId()), SIGCONT);
    }
}

void SoundServer::restart() {
    kill();
    ok_ = start();
}

SoundServer::~SoundServer() {
    resume(); // a stopped process ends only once it goes on
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        end(*it);
    }
}

QString SoundServer::log() const {
    QString all = log_;
    for (const auto& p : processes_) {
        all += QString::fromLocal8Bit(p->readAll());
    }
    return all;
}

QString SoundServer::scheduling() const {
    for (const auto& p : processes_) {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(p->processId());
        for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const int policy = ::sched_getscheduler(pid_t(tid.toInt()));
            if (policy == SCHED_FIFO || policy == SCHED_RR) {
                return QStringLiteral("%1 ran in real time").arg(nameOf(kind_));
            }
        }
    }
    return QStringLiteral("%1 ran without real-time scheduling (this machine gives it none)")
        .arg(nameOf(kind_));
}

QProcessEnvironment SoundServer::clientEnvironment(QProcessEnvironment env) const {
    return withConfig(std::move(env), dir_.path(), "unix:" + socket());
}

QProcessEnvironment SoundServer::noServerEnvironment(QProcessEnvironment env, const QString& dir) {
    return withConfig(std::move(env), dir, "unix:" + dir + QStringLiteral("/nothing-listens"));
}

Recording::Recording(const SoundServer& server) {
    parec_ = std::make_unique<QProcess>();
    endWithTheTest(*parec_);
    parec_->setProcessEnvironment(
        server.clientEnvironment(QProcessEnvironment::systemEnvironment()));
    parec_->start(QStringLiteral("parec"),
                  {"--device=graph.monitor", "--format=s16le", "--rate=44100", "--channels=2",
                   "--latency-msec=5", "--raw"});
    ok_ = parec_->waitForStarted(5000);
    // Recording once the first silence has come through.
    ok_ = ok_ && eventually(
                     [&] {
                         take(50);
                         return frames() > 0;
                     },
                     10000, 1);
}

Recording::~Recording() {
    end(parec_);
}

void Recording::take(int waitMs) {
    if (parec_->bytesAvailable() == 0) {
        parec_->waitForReadyRead(waitMs);
    }
    partial_ += parec_->readAllStandardOutput();
    const qsizetype whole = partial_.size() / 4 * 4;
    const auto* s = reinterpret_cast<const std::int16_t*>(partial_.constData());
    for (qsizetype i = 0; i < whole / 2; i += 2) {
        left.push_back(float(s[i]) / 32768.0f);
        right.push_back(float(s[i + 1]) / 32768.0f);
    }
    partial_.remove(0, whole);
}

double rmsOf(const std::vector<float>& channel, std::int64_t begin, std::int64_t end) {
    double sum = 0;
    for (std::int64_t i = begin; i < end; ++i) {
        sum += double(channel[std::size_t(i)]) * channel[std::size_t(i)];
    }
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0;
}

std::vector<Stretch> stretchesOfSound(const Recording& r, std::int64_t from, int gapMs) {
    constexpr int Piece = SoundRate / 200; // 5 ms
    constexpr double Whisper = 0.005;      // -46 dB of full scale
    std::vector<Stretch> found;
    std::optional<Stretch> open;
    std::int64_t quietSince = -1;
    for (std::int64_t p = from; p + Piece <= r.frames(); p += Piece) {
        const bool loud = rmsOf(r.left, p, p + Piece) + rmsOf(r.right, p, p + Piece) > Whisper;
        if (loud) {
            if (!open) {
                open = Stretch{p, p + Piece};
            }
            open->end = p + Piece;
            quietSince = -1;
        } else if (open) {
            if (quietSince < 0) {
                quietSince = p;
            }
            if (p + Piece - quietSince >= std::int64_t(gapMs) * SoundRate / 1000) {
                found.push_back(*open);
                open.reset();
            }
        }
    }
    return found;
}

double frequencyOf(const Recording& r, std::int64_t begin, std::int64_t end) {
    // Rising zero crossings, each placed between its two samples.
    std::vector<double> rising;
    for (std::int64_t i = begin + 1; i < end; ++i) {
        const double a = r.left[std::size_t(i - 1)] + r.right[std::size_t(i - 1)];
        const double b = r.left[std::size_t(i)] + r.right[std::size_t(i)];
        if (a < 0 && b >= 0) {
            rising.push_back(double(i - 1) + a / (a - b));
        }
    }
    if (rising.size() < 3) {
        return 0;
    }
    return double(rising.size() - 1) * SoundRate / (rising.back() - rising.front());
}

} // namespace telvaro::e2e
