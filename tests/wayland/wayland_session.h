// A private Wayland desktop for the end-to-end tests: sway on its headless backend with a
// configuration of the test's own, a session bus, screenshots by grim, and one keyboard
// and one pointer (telvaro_wl_input) that last the whole session.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace telvaro::wayland {

class WaylandSession {
public:
    // Starts sway with one output of that size, its bus and the input driver at
    // inputDriver; check ok() before use.
    WaylandSession(QSize output, const QString& inputDriver);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool ok() const { return ok_; }
    QSize outputSize() const { return output_; }
    // What a program of the session sees: the Wayland display, its runtime directory and
    // the session bus, and no X display; Qt is told to use its Wayland platform.
    QProcessEnvironment environment() const;

    // Starts a program in the session. sway will not run as root, and the programs that
    // talk to it run as the same user as it does: where the tests run as root, each runs
    // in a user namespace of its own, whose user is nobody (unshare --user).
    void start(QProcess& process, const QString& program, const QStringList& args) const;
    // Runs a program of the session to its end; its standard output, or a null string when
    // it failed or took longer than timeoutMs.
    QByteArray run(const QString& program, const QStringList& args, int timeoutMs = 10000) const;
    // A command to sway (swaymsg); whether it succeeded.
    bool command(const QString& sway) const;
    // sway's tree of outputs, workspaces and windows (swaymsg -t get_tree).
    QJsonObject tree() const;
    // The whole output as sway shows it, cursor included (grim).
    QImage screenshot() const;

    // The keyboard: key names as xdotool takes them ("alt+o", "Return", "Right", "1"),
    // several apart by blanks; or text typed character by character.
    bool key(const QString& keys) const;
    bool type(const QString& text) const;
    // The pointer: to a place on the output, and the left button pressed or released.
    bool pointerTo(QPoint at) const;
    bool press() const;
    bool release() const;
    // A click of button n (1 left, 2 middle, 3 right): pressed and released.
    bool click(int n) const;

private:
    bool startBus();
    bool startSway();
    bool startInput(const QString& driver);
    // One line to the input driver, answered once sway has had all of it.
    bool input(const QString& line) const;

    QSize output_;
    QTemporaryDir runtime_; // XDG_RUNTIME_DIR, 0700 as mkdtemp makes it
    QString display_, swaySocket_, busAddress_;
    std::unique_ptr<QProcess> bus_, sway_, input_;
    bool ok_ = false;
};

// The program under test in a Wayland session.
class WaylandApp {
public:
    // Its standard error goes to the test's, or into errorFile where one is named.
    WaylandApp(const WaylandSession& session, const QString& binary, const QProcessEnvironment& env,
               const QString& errorFile = {});
    ~WaylandApp();
    WaylandApp(const WaylandApp&) = delete;
    WaylandApp& operator=(const WaylandApp&) = delete;

    // sway shows its window "Telvaro" floating, as the session's rule has it, and has
    // given it the keyboard focus.
    bool waitForWindow(int timeoutMs = 15000);
    // Whether sway still has a window of this process.
    bool hasWindow() const;
    // The client area on the output, from sway's tree: where the surface's window
    // geometry is shown inside its container. Empty while there is no window.
    QRect clientRect() const;
    // The compositor's close, as a title bar's close button or a key binding sends it:
    // sway's kill, which asks the window to close.
    bool closeByCompositor() const;
    bool waitForExit(int timeoutMs);
    QProcess& process() { return process_; }

private:
    QJsonObject window() const;

    const WaylandSession& session_;
    QProcess process_;
};

} // namespace telvaro::wayland
