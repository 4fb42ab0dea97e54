// Program entry: answers --help and --version, checks that there is a display, then
// opens the window and runs it.
#include "command_line.h"
#include "main_window.h"

#include "app/layout.h"
#include "desktop/own_look.h"
#include "surface/fonts.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // Before anything that needs a display: the answers are for a console and for help2man.
    if (const std::optional<int> status = telvaro::AnswerCommandLine(argc, argv, stdout, stderr)) {
        return *status;
    }
    // Without a display Qt would abort with a long message; say it in one line instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("telvaro: no display to open the window on (DISPLAY is not set)\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion")); // the same look on every desktop
    // And the same colours and fonts: a dark desktop theme would meet the window's fixed
    // light colours with light text. What Qt shows of its own (a field's context menu)
    // speaks in the controls' face too, and no other face is loaded before the first frame.
    telvaro::KeepOwnLook(telvaro::ControlFont(telvaro::DefaultFontPoints));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.telvaro.Telvaro"));

    telvaro::frmMain window;
    window.Load();
    window.show();
    window.raise();
    window.activateWindow(); // the keyboard focus, also where no window manager gives it
    return app.exec();
}
