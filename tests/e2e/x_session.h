// A private X server (Xvfb) with the real telvaro binary in it, driven by xdotool and
// read back through screenshots: what a user would see and do.
#pragma once

#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <QList>

#include <functional>

#include <memory>

struct xcb_connection_t;

namespace telvaro::e2e {

// The window manager the tests run under: TELVARO_E2E_WM=openbox, mutter (GNOME's, in its
// X11 mode), xfwm4 (Xfce's), kwin_x11 (KDE Plasma's), fluxbox or metacity (GNOME
// Flashback's, with its compositor); empty for none.
QString windowManagerName();
// Whether the tests run under a window manager.
bool windowManagerWanted();

// This process's environment without anything of the desktop session it may have been
// started in (its display, compositor, bus, desktop, themes, scaling, input method, the
// user's folders and language), with the tests' own fonts and font settings
// (FONTCONFIG_FILE) and locale (C.UTF-8): what every session of the tests starts its
// programs from. The variables are those of TELVARO_DESKTOP_VARIABLES in
// tests/CMakeLists.txt.
QProcessEnvironment apartFromTheDesktop();
// Takes this process itself out of that session in the same way: for a test that renders
// text of its own to compare, run by hand in a desktop. Before the application is made.
void leaveTheDesktop();

// A monitor on the one screen of the session, in its pixels.
struct Monitor {
    QRect geometry;
    bool primary = false;
};

struct SessionSetup {
    QSize screen{1280, 1024};
    QString windowManager = windowManagerName(); // empty for none
    QList<Monitor> monitors;                     // none: the screen is one monitor
};

class XSession {
public:
    // Starts Xvfb on a free display with a screen of that size, and the window manager of
    // TELVARO_E2E_WM on it when one is wanted; check ok() before use.
    explicit XSession(QSize screen = {1280, 1024}, bool windowManager = windowManagerWanted());
    // The same, with the window manager named and the screen split into monitors.
    explicit XSession(const SessionSetup& setup);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return ok_; }
    QString display() const { return display_; }
    QSize screenSize() const { return screen_; }
    bool hasWindowManager() const { return wm_ != nullptr; }
    // Whether a window manager names itself on the root window (_NET_SUPPORTING_WM_CHECK).
    bool windowManagerNamed() const;
    QString windowManager() const { return wmName_; } // empty for none
    QProcessEnvironment environment() const;

    // Runs a command on this display to its end; returns its standard output, or a null
    // string when it failed or took longer than timeoutMs.
    QString run(const QString& program, const QStringList& args, int timeoutMs = 10000) const;
    QImage screenshot() const;
    // A screenshot of that area (the whole screen when empty) once two taken one after the
    // other are alike and `ready` says yes of it: the screen has stopped changing there. A
    // null image when that does not come within timeoutMs.
    QImage stillScreenshot(const std::function<bool(const QImage&)>& ready = {},
                           int timeoutMs = 5000, const QRect& area = {}) const;
    // A window's own pixels, as its program drew them (an id as xdotool prints it). Under a
    // compositor they live apart from the screen, which shows them only once the
    // compositor has put them there.
    QImage windowPixels(const QString& window) const;
    // Whether a compositing manager runs on the screen: it owns the selection _NET_WM_CM_S0.
    bool composited() const;

private:
    void start(const SessionSetup& setup);
    bool startBus();
    bool startWindowManager();
    bool splitIntoMonitors(const QList<Monitor>& monitors);

    QString display_;
    QSize screen_;
    QString wmName_, busAddress_;
    std::unique_ptr<QProcess> server_, bus_, wm_;
    // A home and a runtime directory of the session's own, for the window manager, the
    // bus and the programs; they go with the session.
    std::unique_ptr<QTemporaryDir> home_, runtime_;
    bool ok_ = false;
};

// The program under test in a session.
class App {
public:
    App(const XSession& x, const QString& binary, const QProcessEnvironment& env,
        const QString& workingDir = {}, const QStringList& arguments = {});
    ~App();

    bool waitForWindow(int timeoutMs = 15000); // the window "Telvaro" is mapped
    // The client area on the screen, in pixels, as it stands now.
    QRect clientRect() const;
    // The frame a window manager put around it (left, top, right, bottom), from
    // _NET_FRAME_EXTENTS; none without a window manager.
    QMargins frameExtents() const;
    QRect frameRect() const { return clientRect().marginsAdded(frameExtents()); }
    // The frame as the X tree has it, whatever the window manager tells: the client's edges
    // inside the outer edges (border included) of the top-level window that holds it, the
    // frame window the window manager reparented it into. None while the client is a
    // top-level window itself, and none when the display cannot be read.
    QMargins frameInTree() const;
    // The states a window manager gives the window (_NET_WM_STATE), such as
    // "_NET_WM_STATE_MAXIMIZED_HORZ".
    QStringList netWmState() const;
    QString windowId() const { return window_; }
    QProcess& process() { return process_; }

    // xdotool's key names ("alt+o", "Return", "1"), several apart by blanks.
    void key(const QString& keys) const;
    void type(const QString& text) const;
    void mouse(const QStringList& actions) const; // xdotool command chain
    bool waitForExit(int timeoutMs);

private:
    // What became of the program and what the display has of its window, for a failure.
    QString whyNoWindow();

    const XSession& x_;
    QProcess process_;
    QString window_;
};

// Hears the key presses the display delivers to a window, beside the program that owns it,
// from when it is made: for a keystroke test that fails, whether the keys reached the
// window at all.
class KeyWitness {
public:
    KeyWitness(const XSession& x, const QString& window); // an id as xdotool prints it

    // The presses heard so far, each as the keysym its key has now: the character itself
    // when it is printable ASCII, else the keysym's value and the keycode ("0xfe51@93").
    QStringList heard();

private:
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection_;
    QStringList heard_;
};

// Pixels of exactly that colour in an area of a screenshot.
inline int count(const QImage& shot, const QRect& area, QRgb colour) {
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += (shot.pixel(x, y) & 0xffffffu) == colour;
        }
    }
    return n;
}

// Whether the window has the outer size Load gives it at a scale factor: 800 x 568 logical
// pixels frame included, or the layout's 792 x 541 and the frame where that is more, once
// the window manager has told the frame it drew (a moment after the window appears). A
// frame of an odd number of device pixels has no exact logical size at a factor above 1;
// the window then misses by one logical pixel at most.
bool sizedAsLoaded(const XSession& session, const App& a, double factor);

// Ends a process the session started, by force if it does not end when asked.
void end(std::unique_ptr<QProcess>& p);

// What a session's bus starts on demand (kwin's kglobalaccel5, say) outlives the bus: once
// the bus has gone, such a process is an orphan that would live on after the run and hold
// ctest's output open, so that ctest waits on it for good. The test process takes orphans
// in (it makes itself a subreaper when a session starts), and a session's end calls
// endOrphansSince() with the children it had before it ended its own processes: whatever
// has been taken in since is ended too.
void adoptOrphans();
QList<int> childrenOfThisProcess();
void endOrphansSince(const QList<int>& before);

// The address a session bus started with --print-address=1 prints first; empty when it
// did not start or said nothing.
QString busAddressOf(QProcess& bus);

// "800 x 568 at (116, 113)", for messages.
inline QString describe(const QRect& r) {
    return QStringLiteral("%1 x %2 at (%3, %4)")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x())
        .arg(r.y());
}

// Polls fn every stepMs until it is true or the time is up; returns its last answer.
template <class F>
bool eventually(F fn, int timeoutMs = 5000, int stepMs = 100);

} // namespace telvaro::e2e

#include <QElapsedTimer>
#include <QThread>

template <class F>
bool telvaro::e2e::eventually(F fn, int timeoutMs, int stepMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (fn()) {
            return true;
        }
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(unsigned(stepMs));
    }
}
