// A private X server (Xvfb) with the real telvaro binary in it, driven by xdotool and
// read back through screenshots: what a user would see and do.
#pragma once

#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

namespace telvaro::e2e {

// Whether the tests run under a window manager: TELVARO_E2E_WM=openbox says so.
bool windowManagerWanted();

class XSession {
public:
    // Starts Xvfb on a free display with a screen of that size, and openbox on it when a
    // window manager is wanted; check ok() before use.
    explicit XSession(QSize screen = {1280, 1024}, bool windowManager = windowManagerWanted());
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return ok_; }
    QString display() const { return display_; }
    QSize screenSize() const { return screen_; }
    bool hasWindowManager() const { return wm_ != nullptr; }
    QProcessEnvironment environment() const;

    // Runs a command on this display to its end; returns its standard output, or a null
    // string when it failed or took longer than timeoutMs.
    QString run(const QString& program, const QStringList& args, int timeoutMs = 10000) const;
    QImage screenshot() const;

private:
    bool startWindowManager();

    QString display_;
    QSize screen_;
    std::unique_ptr<QProcess> server_, wm_;
    bool ok_ = false;
};

// The program under test in a session.
class App {
public:
    App(const XSession& x, const QString& binary, const QProcessEnvironment& env,
        const QString& workingDir = {});
    ~App();

    bool waitForWindow(int timeoutMs = 15000); // the window "Telvaro" is mapped
    // The client area on the screen, in pixels, as it stands now.
    QRect clientRect() const;
    // The frame a window manager put around it (left, top, right, bottom), from
    // _NET_FRAME_EXTENTS; none without a window manager.
    QMargins frameExtents() const;
    QRect frameRect() const { return clientRect().marginsAdded(frameExtents()); }
    QString windowId() const { return window_; }
    QProcess& process() { return process_; }

    // xdotool's key names ("alt+o", "Return", "1"), several apart by blanks.
    void key(const QString& keys) const;
    void type(const QString& text) const;
    void mouse(const QStringList& actions) const; // xdotool command chain
    bool waitForExit(int timeoutMs);

private:
    const XSession& x_;
    QProcess process_;
    QString window_;
};

// Polls fn until it is true or the time is up; returns its last answer.
template <class F>
bool eventually(F fn, int timeoutMs = 5000);

} // namespace telvaro::e2e

#include <QElapsedTimer>
#include <QThread>

template <class F>
bool telvaro::e2e::eventually(F fn, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (fn()) {
            return true;
        }
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(100);
    }
}
