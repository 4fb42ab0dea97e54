// The test's own PulseAudio, its recording, and what a test reads out of a recording.
#include "sound_server.h"

#include "x_session.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <csignal>
#include <optional>

#include <sys/prctl.h>

namespace telvaro::e2e {

namespace {

// A server or a recorder that goes with the test, even with one that crashes or is
// killed: it would otherwise outlive it for good.
void endWithTheTest(QProcess& p) {
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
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

SoundServer::SoundServer() {
    if (!dir_.isValid()) {
        return;
    }
    const QString runtime = dir_.filePath(QStringLiteral("runtime"));
    const QString home = dir_.filePath(QStringLiteral("home"));
    QDir().mkpath(runtime);
    QDir().mkpath(home);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    server_ = std::make_unique<QProcess>();
    server_->setProcessEnvironment(env);
    server_->setProcessChannelMode(QProcess::MergedChannels);
    endWithTheTest(*server_);
    // -n: none of the machine's own configuration; as root, it runs all the same (with a
    // warning) as long as it is not told to be the system's server.
    server_->start(QStringLiteral("pulseaudio"),
                   {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=false",
                    "--system=false", "--log-target=stderr", "-L",
                    "module-null-sink sink_name=graph rate=44100 channels=2", "-L",
                    "module-native-protocol-unix auth-anonymous=1 socket=" +
                        dir_.filePath(QStringLiteral("pulse.sock"))});
    if (!server_->waitForStarted(5000)) {
        return;
    }
    const QProcessEnvironment client = clientEnvironment(QProcessEnvironment::systemEnvironment());
    ok_ = eventually(
        [&] {
            QProcess info;
            info.setProcessEnvironment(client);
            info.start(QStringLiteral("pactl"), {"info"});
            return info.waitForFinished(3000) && info.exitCode() == 0;
        },
        10000, 50);
}

SoundServer::~SoundServer() {
    end(server_);
}

QString SoundServer::log() const {
    return server_ ? QString::fromLocal8Bit(server_->readAll()) : QString();
}

QProcessEnvironment SoundServer::clientEnvironment(QProcessEnvironment env) const {
    return withConfig(std::move(env), dir_.path(),
                      "unix:" + dir_.filePath(QStringLiteral("pulse.sock")));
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
