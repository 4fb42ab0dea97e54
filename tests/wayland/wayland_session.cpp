// Starting sway headless, its bus, the input driver, grim and the program for the
// Wayland end-to-end tests.
#include "wayland_session.h"

#include "e2e/x_session.h" // eventually()

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <unistd.h>

namespace telvaro::wayland {

using e2e::end;
using e2e::eventually;

namespace {

// sway's configuration for the tests: one output of a fixed size, no bar (sway starts one
// only when the configuration asks for it), no wallpaper (nor the program that would
// paint one), no gaps and no X server. The window floats, as a dialog-like window of a
// fixed layout does on a tiling desktop when the user's rules say so; tiled, sway would
// stretch it over the whole output. sway's own title bar and border stay as a user has
// them: the client area is read from sway's tree, inside them.
QByteArray swayConfig(QSize output) {
    return QStringLiteral("output * resolution %1x%2 position 0 0 scale 1\n"
                          "xwayland disable\n"
                          "gaps inner 0\n"
                          "gaps outer 0\n"
                          "for_window [title=\"^Telvaro$\"] floating enable\n")
        .arg(output.width())
        .arg(output.height())
        .toUtf8();
}

bool asRoot() {
    return geteuid() == 0;
}

// The first entry of the folder whose name matches, or an empty string.
QString entry(const QString& folder, const QString& pattern) {
    const QStringList found = QDir(folder).entryList({pattern}, QDir::System | QDir::Files);
    return found.isEmpty() ? QString() : found.first();
}

QJsonObject findWindow(const QJsonObject& node, qint64 pid) {
    if (node.value("pid").toInteger(-1) == pid && node.value("name").toString() == "Telvaro") {
        return node;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
            if (QJsonObject w = findWindow(child.toObject(), pid); !w.isEmpty()) {
                return w;
            }
        }
    }
    return {};
}

QRect rectOf(const QJsonValue& v) {
    const QJsonObject r = v.toObject();
    return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                 r.value("height").toInt());
}

} // namespace

WaylandSession::WaylandSession(QSize output, const QString& inputDriver) : output_(output) {
    e2e::adoptOrphans();
    ok_ = runtime_.isValid() && QFile::permissions(runtime_.path()) ==
                                    (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    ok_ = ok_ && startBus() && startSway() && startInput(inputDriver);
}

WaylandSession::~WaylandSession() {
    const QList<int> before = e2e::childrenOfThisProcess();
    if (input_ && input_->state() != QProcess::NotRunning) {
        input_->closeWriteChannel(); // the driver takes its devices away at the end of input
        input_->waitForFinished(3000);
    }
    end(input_);
    end(sway_);
    end(bus_);
    e2e::endOrphansSince(before);
}

QProcessEnvironment WaylandSession::environment() const {
    QProcessEnvironment env = e2e::apartFromTheDesktop();
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    if (!display_.isEmpty()) {
        env.insert("WAYLAND_DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "wayland");
    }
    if (!busAddress_.isEmpty()) {
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    }
    return env;
}

void WaylandSession::start(QProcess& process, const QString& program,
                           const QStringList& args) const {
    if (asRoot()) {
        process.start(QStringLiteral("unshare"), QStringList{"--user", program} + args);
    } else {
        process.start(program, args);
    }
}

QByteArray WaylandSession::run(const QString& program, const QStringList& args,
                               int timeoutMs) const {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start(p, program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    const QByteArray out = p.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// The bus runs as the same user as its clients: D-Bus lets in only a client that proves to
// be the user the bus runs as.
bool WaylandSession::startBus() {
    bus_ = std::make_unique<QProcess>();
    bus_->setProcessEnvironment(environment());
    bus_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start(*bus_, QStringLiteral("dbus-daemon"),
          {QStringLiteral("--session"), QStringLiteral("--nofork"),
           QStringLiteral("--print-address=1")});
    busAddress_ = e2e::busAddressOf(*bus_);
    return !busAddress_.isEmpty();
}

bool WaylandSession::startSway() {
    const QString config = runtime_.filePath(QStringLiteral("sway.config"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(swayConfig(output_)) < 0) {
        return false;
    }
    file.close();
    QProcessEnvironment env = environment();
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_RENDERER", "pixman");       // no GPU: the output is drawn in memory
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1"); // the seat's devices are the input driver's
    env.insert("WLR_HEADLESS_OUTPUTS", "1");
    sway_ = std::make_unique<QProcess>();
    sway_->setProcessEnvironment(env);
    sway_->setStandardOutputFile(QProcess::nullDevice());
    sway_->setStandardErrorFile(runtime_.filePath(QStringLiteral("sway.log")));
    start(*sway_, QStringLiteral("sway"), {QStringLiteral("--config"), config});
    if (!sway_->waitForStarted(5000)) {
        return false;
    }
    // sway is ready once it answers on its socket with the output at its size.
    const bool up = eventually(
        [&] {
            if (sway_->state() != QProcess::Running) {
                return false;
            }
            display_ = entry(runtime_.path(), QStringLiteral("wayland-[0-9]"));
            const QString ipc = entry(runtime_.path(), QStringLiteral("sway-ipc.*.sock"));
            swaySocket_ = ipc.isEmpty() ? QString() : runtime_.filePath(ipc);
            if (display_.isEmpty() || swaySocket_.isEmpty()) {
                return false;
            }
            const QJsonArray outputs =
                QJsonDocument::fromJson(
                    run(QStringLiteral("swaymsg"), {"-s", swaySocket_, "-r", "-t", "get_outputs"}))
                    .array();
            return outputs.size() == 1 &&
                   rectOf(outputs.first().toObject().value("rect")).size() == output_;
        },
        10000, 20);
    if (!up) {
        QFile log(runtime_.filePath(QStringLiteral("sway.log")));
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll().right(3000) : "";
        qWarning("sway did not start:\n%s", text.constData());
        display_.clear();
    }
    return up;
}

bool WaylandSession::startInput(const QString& driver) {
    input_ = std::make_unique<QProcess>();
    input_->setProcessEnvironment(environment());
    input_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start(*input_, driver, {QString::number(output_.width()), QString::number(output_.height())});
    if (!input_->waitForStarted(5000)) {
        return false;
    }
    while (!input_->canReadLine()) {
        if (!input_->waitForReadyRead(5000)) {
            return false;
        }
    }
    return input_->readLine().trimmed() == "ready";
}

bool WaylandSession::input(const QString& line) const {
    if (!input_ || input_->state() != QProcess::Running) {
        return false;
    }
    input_->write(line.toUtf8() + '\n');
    while (!input_->canReadLine()) {
        if (!input_->waitForReadyRead(5000)) {
            qWarning("the input driver did not answer \"%s\"", qPrintable(line));
            return false;
        }
    }
    const QByteArray answer = input_->readLine().trimmed();
    if (answer != "ok") {
        qWarning("the input driver answered \"%s\" to \"%s\"", answer.constData(),
                 qPrintable(line));
    }
    return answer == "ok";
}

bool WaylandSession::command(const QString& sway) const {
    const QJsonArray results =
        QJsonDocument::fromJson(run(QStringLiteral("swaymsg"), {"-s", swaySocket_, "-r", sway}))
            .array();
    return !results.isEmpty() && results.first().toObject().value("success").toBool();
}

QJsonObject WaylandSession::tree() const {
    return QJsonDocument::fromJson(
               run(QStringLiteral("swaymsg"), {"-s", swaySocket_, "-r", "-t", "get_tree"}))
        .object();
}

QImage WaylandSession::screenshot() const {
    // PPM: grim writes it with no encoding work, and Qt reads it.
    const QByteArray ppm = run(QStringLiteral("grim"), {"-t", "ppm", "-"});
    return QImage::fromData(ppm, "PPM").convertToFormat(QImage::Format_RGB32);
}

bool WaylandSession::key(const QString& keys) const {
    return input(QStringLiteral("key ") + keys);
}

bool WaylandSession::type(const QString& text) const {
    return input(QStringLiteral("type ") + text);
}

bool WaylandSession::pointerTo(QPoint at) const {
    return input(QStringLiteral("move %1 %2").arg(at.x()).arg(at.y()));
}

bool WaylandSession::press() const {
    return input(QStringLiteral("down 1"));
}

bool WaylandSession::release() const {
    return input(QStringLiteral("up 1"));
}

bool WaylandSession::click(int n) const {
    return input(QStringLiteral("down %1").arg(n)) && input(QStringLiteral("up %1").arg(n));
}

WaylandApp::WaylandApp(const WaylandSession& session, const QString& binary,
                       const QProcessEnvironment& env, const QString& errorFile)
    : session_(session) {
    process_.setProcessEnvironment(env);
    if (errorFile.isEmpty()) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        process_.setStandardErrorFile(errorFile);
    }
    process_.setStandardOutputFile(QProcess::nullDevice());
    session_.start(process_, binary, {});
}

WaylandApp::~WaylandApp() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QJsonObject WaylandApp::window() const {
    return findWindow(session_.tree(), process_.processId());
}

bool WaylandApp::waitForWindow(int timeoutMs) {
    if (!process_.waitForStarted(5000)) {
        return false;
    }
    // sway maps a new window tiled, then applies the configuration's rule that floats it
    // and places it anew, and then gives it its title bar: for a moment the tree shows a
    // floating container with no border ("none") that takes in the title bar's place with
    // the content at its top, 25 pixels higher than it comes to stand. Under load two reads
    // in a row can both see that moment, so the window is placed only once the tree shows
    // it floating with sway's normal border and title bar, and alike in two reads in a row.
    QJsonObject previous;
    return eventually(
        [&] {
            const QJsonObject w = window();
            const bool placed = w.value("type").toString() == "floating_con" &&
                                w.value("border").toString() == "normal" &&
                                w.value("focused").toBool() && w.value("visible").toBool() &&
                                !rectOf(w.value("geometry")).isEmpty() && w == previous;
            previous = w;
            return placed;
        },
        timeoutMs, 20);
}

bool WaylandApp::hasWindow() const {
    return !window().isEmpty();
}

QRect WaylandApp::clientRect() const {
    const QJsonObject w = window();
    if (w.isEmpty()) {
        return {};
    }
    // The container's rectangle takes in sway's title bar and border; window_rect is the
    // content inside them, and the surface's own geometry is shown in it, centred where it
    // is smaller.
    const QRect container = rectOf(w.value("rect"));
    const QRect content = rectOf(w.value("window_rect")).translated(container.topLeft());
    const QSize surface = rectOf(w.value("geometry")).size();
    const QPoint inset((content.width() - surface.width()) / 2,
                       (content.height() - surface.height()) / 2);
    return QRect(content.topLeft() + QPoint(std::max(0, inset.x()), std::max(0, inset.y())),
                 surface.boundedTo(content.size()));
}

bool WaylandApp::closeByCompositor() const {
    return session_.command(QStringLiteral("[pid=%1] kill").arg(process_.processId()));
}

bool WaylandApp::waitForExit(int timeoutMs) {
    return process_.waitForFinished(timeoutMs);
}

} // namespace telvaro::wayland
