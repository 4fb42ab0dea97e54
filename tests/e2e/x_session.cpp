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

bool windowManagerWanted() {
    return qEnvironmentVariable("TELVARO_E2E_WM") == QLatin1String("openbox");
}

XSession::XSession(QSize screen, bool windowManager) : screen_(screen) {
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
        const QString size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
        server_->start(QStringLiteral("Xvfb"), QStringList{display_, "-screen", "0", size, "-dpi",
                                                           "96", "-nolisten", "tcp", "-noreset"});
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
    if (ok_ && windowManager) {
        ok_ = startWindowManager();
    }
}

bool XSession::startWindowManager() {
    wm_ = std::make_unique<QProcess>();
    wm_->setProcessEnvironment(environment());
    wm_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wm_->setStandardOutputFile(QProcess::nullDevice());
    wm_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!wm_->waitForStarted(5000)) {
        return false;
    }
    // The window manager is at work once it has announced itself on the root window.
    return eventually(
        [&] {
            const QString check =
                run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}, 2000);
            return check.contains(QLatin1String("window id"));
        },
        10000);
}

XSession::~XSession() {
    if (wm_ && wm_->state() != QProcess::NotRunning) {
        wm_->terminate();
        if (!wm_->waitForFinished(3000)) {
            wm_->kill();
            wm_->waitForFinished(2000);
        }
    }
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
    return clientRect().width() > 0;
}

QRect App::clientRect() const {
    // xwininfo reports where the client area really is; xdotool's window geometry counts a
    // window manager's frame offset twice.
    const QString info = x_.run(QStringLiteral("xwininfo"), {"-id", window_});
    auto value = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("^\\s*%1:\\s*(-?\\d+)$").arg(name),
                                    QRegularExpression::MultilineOption);
        return re.match(info).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                 value("Height"));
}

QMargins App::frameExtents() const {
    const QString prop = x_.run(QStringLiteral("xprop"), {"-id", window_, "_NET_FRAME_EXTENTS"});
    const QRegularExpression re(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch m = re.match(prop);
    if (!m.hasMatch()) {
        return {};
    }
    // The property lists left, right, top, bottom.
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(),
                    m.captured(4).toInt());
}

void App::key(const QString& keys) const {
    x_.run(QStringLiteral("xdotool"),
           QStringList{"key", "--clearmodifiers"} + keys.split(' ', Qt::SkipEmptyParts));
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
