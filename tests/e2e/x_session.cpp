// Starting Xvfb, the program, xdotool and screenshots for the end-to-end tests.
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace telvaro::e2e {

namespace {

bool displayInUse(int n) {
    return QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
           QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
}

} // namespace

QString windowManagerName() {
    const QString wm = qEnvironmentVariable("TELVARO_E2E_WM");
    return wm == QLatin1String("none") ? QString() : wm;
}

bool windowManagerWanted() {
    return !windowManagerName().isEmpty();
}

namespace {

QStringList desktopVariables() {
    return QStringLiteral(TELVARO_DESKTOP_VARIABLES).split(QLatin1Char(' '));
}

} // namespace

QProcessEnvironment apartFromTheDesktop() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : desktopVariables()) {
        env.remove(name);
    }
    env.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(TELVARO_TEST_FONTCONFIG));
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"),
               QStringLiteral(TELVARO_TEST_PULSE_CLIENTCONFIG));
    // The texts the tests expect are in this locale; a test about the locale sets its own.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

void leaveTheDesktop() {
    for (const QString& name : desktopVariables()) {
        qunsetenv(name.toLatin1().constData());
    }
    qputenv("FONTCONFIG_FILE", TELVARO_TEST_FONTCONFIG);
    qputenv("PULSE_CLIENTCONFIG", TELVARO_TEST_PULSE_CLIENTCONFIG);
    qputenv("LC_ALL", "C.UTF-8");
}

XSession::XSession(QSize screen, bool windowManager) {
    start({screen, windowManager ? windowManagerName() : QString(), {}});
}

XSession::XSession(const SessionSetup& setup) {
    start(setup);
}

void XSession::start(const SessionSetup& setup) {
    adoptOrphans();
    const QSize screen = setup.screen;
    screen_ = screen;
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
    home_ = std::make_unique<QTemporaryDir>();
    runtime_ = std::make_unique<QTemporaryDir>(); // mode 0700, as a runtime directory must be
    ok_ = ok_ && home_->isValid() && runtime_->isValid();
    // Every desktop session has a bus, which the window manager and the program use. With
    // none, the first program on the display would start one of its own and note it in
    // the user's home (~/.dbus), as D-Bus does where no session is.
    ok_ = ok_ && startBus();
    wmName_ = setup.windowManager;
    if (ok_ && !wmName_.isEmpty()) {
        ok_ = startWindowManager();
    }
    // After the window manager: mutter marks Xvfb's one output primary when it starts,
    // which would make the whole screen the primary monitor.
    if (ok_ && !setup.monitors.isEmpty()) {
        ok_ = splitIntoMonitors(setup.monitors);
    }
}

// A session bus of the session's own; ended with it.
bool XSession::startBus() {
    bus_ = std::make_unique<QProcess>();
    // What the bus starts on demand (kwin's global shortcuts, the accessibility bus) opens
    // this display and keeps its sockets in the session's runtime directory.
    bus_->setProcessEnvironment(environment());
    bus_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bus_->start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    busAddress_ = busAddressOf(*bus_);
    return !busAddress_.isEmpty();
}

QString busAddressOf(QProcess& bus) {
    if (!bus.waitForStarted(5000)) {
        return {};
    }
    while (!bus.canReadLine()) {
        if (!bus.waitForReadyRead(5000)) {
            return {};
        }
    }
    return QString::fromLocal8Bit(bus.readLine()).trimmed();
}

bool XSession::startWindowManager() {
    QStringList command;
    // Window managers keep settings and caches in the home of the session's own.
    QProcessEnvironment env = environment();
    if (wmName_ == QLatin1String("openbox")) {
        command = {QStringLiteral("openbox"), QStringLiteral("--sm-disable")};
    } else if (wmName_ == QLatin1String("mutter")) {
        command = {QStringLiteral("mutter"), QStringLiteral("--x11"), QStringLiteral("--replace"),
                   QStringLiteral("--sm-disable")};
    } else if (wmName_ == QLatin1String("xfwm4")) {
        command = {QStringLiteral("xfwm4"), QStringLiteral("--replace")};
    } else if (wmName_ == QLatin1String("kwin_x11")) {
        // KDE Plasma's window manager, with its Breeze frames and without its compositor,
        // which needs OpenGL that Xvfb lacks.
        env.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("N"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        command = {QStringLiteral("kwin_x11"), QStringLiteral("--replace")};
    } else if (wmName_ == QLatin1String("fluxbox")) {
        // Debian's default style sets a wallpaper through whichever setter fbsetbg finds
        // installed (ImageMagick's display, feh, ...): with one there, the screen under the
        // window changes and a drag snaps to what it draws. The session leaves the root
        // alone, whatever the machine has installed.
        if (home_) {
            QDir(home_->path()).mkpath(QStringLiteral(".fluxbox"));
            QFile overlay(home_->filePath(QStringLiteral(".fluxbox/overlay")));
            if (!overlay.open(QIODevice::WriteOnly) || overlay.write("background: none\n") < 0) {
                qWarning("could not write fluxbox's style overlay");
                return false;
            }
        }
        command = {QStringLiteral("fluxbox")};
    } else if (wmName_ == QLatin1String("metacity")) {
        // Its XRender compositor is its default, named here so that a user's setting does
        // not turn it off.
        command = {QStringLiteral("metacity"), QStringLiteral("--replace"),
                   QStringLiteral("--sm-disable"), QStringLiteral("--compositor=xrender")};
    } else {
        qWarning("unknown window manager \"%s\"", qPrintable(wmName_));
        return false;
    }
    wm_ = std::make_unique<QProcess>();
    wm_->setProcessEnvironment(env);
    wm_->setProcessChannelMode(QProcess::SeparateChannels);
    wm_->setStandardOutputFile(QProcess::nullDevice());
    wm_->setStandardErrorFile(QProcess::nullDevice()); // mutter warns of every missing service
    wm_->start(command.takeFirst(), command);
    if (!wm_->waitForStarted(5000)) {
        return false;
    }
    // The window manager is at work once it has announced itself on the root window.
    return eventually([&] { return windowManagerNamed(); }, 10000);
}

bool XSession::windowManagerNamed() const {
    return run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}, 2000)
        .contains(QLatin1String("window id"));
}

// Each monitor by xrandr, its size in millimetres at 96 dots per inch.
bool XSession::splitIntoMonitors(const QList<Monitor>& monitors) {
    auto mm = [](int px) { return QString::number(int(std::lround(px * 25.4 / 96))); };
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const Monitor& m = monitors[i];
        const QRect& g = m.geometry;
        const QString name = QStringLiteral("%1monitor%2").arg(m.primary ? "*" : "").arg(i);
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(g.width())
                                     .arg(mm(g.width()))
                                     .arg(g.height())
                                     .arg(mm(g.height()))
                                     .arg(g.x())
                                     .arg(g.y());
        if (run(QStringLiteral("xrandr"), {"--setmonitor", name, geometry, "none"}).isNull()) {
            return false;
        }
    }
    // The output's own monitor stays, covering both; it must not be the primary one.
    return !run(QStringLiteral("xrandr"), {"--output", "screen", "--noprimary"}).isNull();
}

void end(std::unique_ptr<QProcess>& p) {
    if (p && p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
}

void adoptOrphans() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

QList<int> childrenOfThisProcess() {
    QList<int> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(getpid()));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks.filePath(task + QStringLiteral("/children")));
        if (list.open(QIODevice::ReadOnly)) {
            for (const QByteArray& pid : list.readAll().split(' ')) {
                if (const int n = pid.trimmed().toInt(); n > 0) {
                    children << n;
                }
            }
        }
    }
    return children;
}

void endOrphansSince(const QList<int>& before) {
    // An orphan's own children become orphans in turn when it ends: a few rounds take them.
    for (int round = 0; round < 4; ++round) {
        QList<int> orphans;
        for (const int pid : childrenOfThisProcess()) {
            if (!before.contains(pid)) {
                orphans << pid;
            }
        }
        if (orphans.isEmpty()) {
            return;
        }
        for (const int pid : orphans) {
            kill(pid, SIGTERM);
        }
        for (const int pid : orphans) {
            const bool gone =
                eventually([pid] { return waitpid(pid, nullptr, WNOHANG) != 0; }, 3000, 10);
            if (!gone) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }
}

XSession::~XSession() {
    const QList<int> before = childrenOfThisProcess();
    end(wm_);
    end(bus_);
    end(server_);
    endOrphansSince(before);
}

QProcessEnvironment XSession::environment() const {
    QProcessEnvironment env = apartFromTheDesktop();
    env.insert(QStringLiteral("DISPLAY"), display_);
    if (home_ && runtime_) {
        env.insert(QStringLiteral("HOME"), home_->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_->filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_->filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"),
                   home_->filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
    }
    // Where the session has a bus, every program in it uses that one, as on a desktop.
    if (!busAddress_.isEmpty()) {
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    }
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

namespace {

using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;

Connection connectTo(const QString& display) {
    return Connection(xcb_connect(display.toLocal8Bit().constData(), nullptr), xcb_disconnect);
}

// The w x h pixels of a drawable of depth 24 from its top-left corner; null when the server
// does not give them.
QImage pixelsOf(xcb_connection_t* c, xcb_drawable_t drawable, int w, int h) {
    std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0,
                                          std::uint16_t(w), std::uint16_t(h), ~0u),
                            nullptr),
        std::free);
    // Xvfb's 24-bit screens hold each pixel in 32 bits, blue first: Qt's RGB32.
    if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < w * h * 4) {
        return {};
    }
    QImage pixels(w, h, QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(image.get());
    for (int y = 0; y < h; ++y) {
        std::memcpy(pixels.scanLine(y), data + std::size_t(y) * std::size_t(w) * 4,
                    std::size_t(w) * 4);
    }
    return pixels;
}

} // namespace

QImage XSession::screenshot() const {
    // The screen's contents straight from the server, as a compositing window manager
    // shows them: a PNG from ImageMagick's import would take half a second to encode.
    const Connection c = connectTo(display_);
    if (xcb_connection_has_error(c.get())) {
        return {};
    }
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    return pixelsOf(c.get(), root->root, root->width_in_pixels, root->height_in_pixels);
}

QImage XSession::stillScreenshot(const std::function<bool(const QImage&)>& ready, int timeoutMs,
                                 const QRect& area) const {
    QImage previous, shot;
    const bool still = eventually(
        [&] {
            shot = area.isEmpty() ? screenshot() : screenshot().copy(area);
            const bool alike = !shot.isNull() && shot == previous && (!ready || ready(shot));
            previous = shot;
            return alike;
        },
        timeoutMs);
    return still ? shot : QImage();
}

QImage XSession::windowPixels(const QString& window) const {
    bool ok = false;
    const auto id = xcb_window_t(window.toUInt(&ok, 0));
    const Connection c = connectTo(display_);
    if (!ok || xcb_connection_has_error(c.get())) {
        return {};
    }
    const std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)> geometry(
        xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), id), nullptr), std::free);
    return geometry ? pixelsOf(c.get(), id, geometry->width, geometry->height) : QImage();
}

bool XSession::composited() const {
    const Connection c = connectTo(display_);
    if (xcb_connection_has_error(c.get())) {
        return false;
    }
    const char* name = "_NET_WM_CM_S0";
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> atom(
        xcb_intern_atom_reply(
            c.get(), xcb_intern_atom(c.get(), 0, std::uint16_t(std::strlen(name)), name), nullptr),
        std::free);
    if (!atom) {
        return false;
    }
    const std::unique_ptr<xcb_get_selection_owner_reply_t, void (*)(void*)> owner(
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), atom->atom),
                                      nullptr),
        std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

KeyWitness::KeyWitness(const XSession& x, const QString& window)
    : connection_(connectTo(x.display())) {
    xcb_connection_t* c = connection_.get();
    bool ok = false;
    const auto id = xcb_window_t(window.toUInt(&ok, 0));
    if (!ok || xcb_connection_has_error(c)) {
        return;
    }
    // Any number of clients may hear a window's key presses; the program keeps its own.
    const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // in force now
}

QStringList KeyWitness::heard() {
    xcb_connection_t* c = connection_.get();
    if (xcb_connection_has_error(c)) {
        return {QStringLiteral("(the witness could not reach the display)")};
    }
    // After a round trip, every press the server has delivered so far is here.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        if ((e->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(e);
            const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, void (*)(void*)> map(
                xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, press->detail, 1),
                                               nullptr),
                std::free);
            // Shift takes a key's second keysym, or its first where it has no second.
            std::uint32_t keysym = 0;
            if (map && map->keysyms_per_keycode > 0) {
                const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
                const bool shifted = press->state & XCB_MOD_MASK_SHIFT;
                keysym = shifted && map->keysyms_per_keycode > 1 && syms[1] ? syms[1] : syms[0];
            }
            heard_ << (keysym >= 0x21 && keysym <= 0x7e
                           ? QString(QChar(char16_t(keysym)))
                           : QStringLiteral("0x%1@%2").arg(keysym, 0, 16).arg(press->detail));
        }
        std::free(e);
    }
    return heard_;
}

App::App(const XSession& x, const QString& binary, const QProcessEnvironment& env,
         const QString& workingDir, const QStringList& arguments)
    : x_(x) {
    process_.setProcessEnvironment(env);
    if (!workingDir.isEmpty()) {
        process_.setWorkingDirectory(workingDir);
    }
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(binary, arguments);
}

App::~App() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool App::waitForWindow(int timeoutMs) {
    if (!process_.waitForStarted(5000)) {
        qWarning("no window: the program did not start (%s)", qPrintable(process_.errorString()));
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
        qWarning("no window after %d ms: %s", timeoutMs, qPrintable(whyNoWindow()));
        return false;
    }
    if (clientRect().width() <= 0) {
        qWarning("window %s is visible, but xwininfo tells no size of it", qPrintable(window_));
        return false;
    }
    return true;
}

QString App::whyNoWindow() {
    QStringList why;
    process_.waitForFinished(0); // learns of an end that no event loop has seen
    if (process_.state() != QProcess::NotRunning) {
        why << QStringLiteral("the program is still running");
    } else if (process_.exitStatus() == QProcess::CrashExit) {
        why << QStringLiteral("the program crashed");
    } else {
        why << QStringLiteral("the program ended with status %1").arg(process_.exitCode());
    }
    const QString named =
        x_.run(QStringLiteral("xdotool"), {"search", "--name", "^Telvaro$"}, 3000).trimmed();
    why << (named.isEmpty() ? QStringLiteral("the display has no window of that name")
                            : QStringLiteral("windows of that name, none visible: ") +
                                  named.split(QLatin1Char('\n')).join(QStringLiteral(", ")));
    if (x_.hasWindowManager()) {
        why << (x_.windowManagerNamed()
                    ? QStringLiteral("the window manager has named itself")
                    : QStringLiteral("no window manager names itself on the root"));
    }
    const QString said = QString::fromLocal8Bit(process_.readAll()).trimmed();
    if (!said.isEmpty()) {
        why << QStringLiteral("it printed: ") + said.right(2000);
    }
    return why.join(QStringLiteral("; "));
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

QMargins App::frameInTree() const {
    bool ok = false;
    const auto client = xcb_window_t(window_.toUInt(&ok, 0));
    const Connection c = connectTo(x_.display());
    if (!ok || xcb_connection_has_error(c.get())) {
        return {};
    }
    using Tree = std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)>;
    using Geometry = std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)>;
    xcb_window_t top = client;
    for (;;) {
        const Tree tree(xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), top), nullptr),
                        std::free);
        if (!tree) {
            return {};
        }
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
            break;
        }
        top = tree->parent;
    }
    const Geometry inner(
        xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), client), nullptr), std::free);
    const Geometry outer(xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), top), nullptr),
                         std::free);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, void (*)(void*)> at(
        xcb_translate_coordinates_reply(
            c.get(), xcb_translate_coordinates(c.get(), client, inner ? inner->root : 0, 0, 0),
            nullptr),
        std::free);
    if (!inner || !outer || !at) {
        return {};
    }
    // A top-level window's place is its border's outer corner, on the root.
    const QRect frame(outer->x, outer->y, outer->width + 2 * outer->border_width,
                      outer->height + 2 * outer->border_width);
    const QRect body(at->dst_x, at->dst_y, inner->width, inner->height);
    return QMargins(body.left() - frame.left(), body.top() - frame.top(),
                    frame.right() - body.right(), frame.bottom() - body.bottom());
}

QStringList App::netWmState() const {
    const QString prop = x_.run(QStringLiteral("xprop"), {"-id", window_, "_NET_WM_STATE"});
    const QRegularExpression re(QStringLiteral("_NET_WM_STATE_\\w+"));
    QStringList states;
    for (const QRegularExpressionMatch& m : re.globalMatch(prop.section(QLatin1Char('='), 1))) {
        states << m.captured(0);
    }
    return states;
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

bool sizedAsLoaded(const XSession& session, const App& a, double factor) {
    const QMargins frame = a.frameExtents();
    if (session.hasWindowManager() && frame.isNull()) {
        return false;
    }
    const int slack = session.hasWindowManager() && factor != 1 ? int(std::ceil(factor)) : 0;
    auto device = [&](int logical) { return int(std::lround(logical * factor)); };
    const QSize outer(std::max(device(800), device(792) + frame.left() + frame.right()),
                      std::max(device(568), device(541) + frame.top() + frame.bottom()));
    const QSize now = a.frameRect().size();
    return std::abs(now.width() - outer.width()) <= slack &&
           std::abs(now.height() - outer.height()) <= slack;
}

bool App::waitForExit(int timeoutMs) {
    return process_.waitForFinished(timeoutMs);
}

} // namespace telvaro::e2e
