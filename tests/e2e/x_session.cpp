// Starting Xvfb, the program, xdotool and screenshots for the end-to-end tests.
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

namespace telvaro::e2e {

namespace {

bool displayInUse(int n) {
    return QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
           QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
}

} // namespace

XSession::XSession(const QStringList& extraArgs) {
    // Tests may run side by side: start from a number derived from our process id.
    for (int attempt = 0; attempt < 50 && !ok_; ++attempt) {
        const int n = 100 + (int(getpid()) * 7 + attempt * 13) % 800;
        if (displayInUse(n)) {
            continue;
        }
        display_ = QStringLiteral(":%1").arg(n);
        server_ = std::make_unique<QProcess>();
        server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_->setStandardOutputFile(QProcess::nullDevice());
        server_->start(QStringLiteral("Xvfb"),
                       QStringList{display_, "-screen", "0", "1280x1024x24", "-dpi", "96",
                                   "-nolisten", "tcp", "-noreset"} +
                           extraArgs);
        if (!server_->waitForStarted(5000)) {
            return;
        }
        ok_ = eventually(
            [&] {
                return server_->state() == QProcess::Running &&
                       QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
            },
            10000);
        if (!ok_) {
            server_->kill();
            server_->waitForFinished(2000);
        }
    }
}

XSession::~XSession() {
    if (server_ && server_->state() != QProcess::NotRunning) {
        server_->terminate();
        if (!server_->waitForFinished(3000)) {
            server_->kill();
            server_->waitForFinished(2000);
        }
    }
}

QProcessEnvironment XSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

QString XSession::run(const QString& program, const QStringList& args, int timeoutMs) const {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return out.isNull() ? QStringLiteral("") : out;
}

QImage XSession::screenshot() const {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("import"), {"-window", "root", "png:-"});
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    QImage shot;
    shot.loadFromData(p.readAllStandardOutput(), "PNG");
    return shot.convertToFormat(QImage::Format_RGB32);
}

App::App(const XSession& x, const QString& binary, const QProcessEnvironment& env,
         const QString& workingDir)
    : x_(x) {
    process_.setProcessEnvironment(env);
    if (!workingDir.isEmpty()) {
        process_.setWorkingDirectory(workingDir);
    }
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(binary, QStringList{});
}

App::~App() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool App::waitForWindow(int timeoutMs) {
    if (!process_.waitForStarted(5000)) {
        return false;
    }
    const bool found = eventually(
        [&] {
            const QString ids = x_.run(QStringLiteral("xdotool"),
                                       {"search", "--onlyvisible", "--name", "^Telvaro$"}, 3000);
            window_ = ids.section(QLatin1Char('\n'), 0, 0).trimmed();
            return !window_.isEmpty();
        },
        timeoutMs);
    if (!found) {
        return false;
    }
    const QString shell =
        x_.run(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", window_});
    auto value = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("^%1=(-?\\d+)$").arg(name),
                                    QRegularExpression::MultilineOption);
        return re.match(shell).captured(1).toInt();
    };
    client_ = QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    return client_.width() > 0;
}

void App::key(const QString& keys) const {
    x_.run(QStringLiteral("xdotool"), {"key", "--clearmodifiers", keys});
}

void App::type(const QString& text) const {
    x_.run(QStringLiteral("xdotool"), {"type", "--delay", "30", text});
}

void App::mouse(const QStringList& actions) const {
    x_.run(QStringLiteral("xdotool"), actions);
}

bool App::waitForExit(int timeoutMs) {
    return process_.waitForFinished(timeoutMs);
}

} // namespace telvaro::e2e
