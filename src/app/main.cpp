// Program entry: answers --help and --version, checks that there is a display, then
// opens the window and runs it.
#include "command_line.h"
#include "main_window.h"

#include "app/layout.h"
#include "app/plot_copy.h"
#include "desktop/look_watch.h"
#include "desktop/own_look.h"
#include "surface/fonts.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Before anything that needs a display: the answers are for a console and for help2man.
    telvaro::ContrastChoice contrast = telvaro::ContrastChoice::Desktop;
    if (const std::optional<int> status =
            telvaro::AnswerCommandLine(argc, argv, stdout, stderr, &contrast)) {
        return *status;
    }
    // Without a display Qt would abort with a long message; say it in one line instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("telvaro: no display to open the window on (DISPLAY is not set)\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    // The desktop's own palette, before the program's replaces it: a high-contrast request
    // that does not say its ground takes the palette's.
    const bool darkPalette = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    QApplication::setStyle(QStringLiteral("Fusion")); // the same look on every desktop
    // And the same colours and fonts: a dark desktop theme would meet the window's fixed
    // light colours with light text. What Qt shows of its own (a field's context menu)
    // speaks in the controls' face too, and no other face is loaded before the first frame.
    telvaro::KeepOwnLook(telvaro::ControlFont(telvaro::DefaultFontPoints));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.telvaro.Telvaro"));
    telvaro::LookWatch look(contrast, darkPalette);

    int status = 0;
    {
        telvaro::frmMain window;
        window.Load();
        window.applyLook(look.highContrast()); // before the first frame
        QObject::connect(&look, &telvaro::LookWatch::changed, &window,
                         [&] { window.applyLook(look.highContrast()); });
        window.show();
        window.raise();
        window.activateWindow(); // the keyboard focus, also where no window manager gives it
        status = app.exec();
    }
    // The window is closed and nothing is left to save. On Wayland, Qt's teardown in
    // ~QApplication can hang for good: it waits for its Wayland event thread, which can sit
    // in wl_display_read_events waiting on a read the main thread prepared and will never
    // make (once in a few hundred closes). The process then outlives its window. End here
    // instead; the compositor lets go of a client whose connection closes. Elsewhere the
    // teardown stays: on X11 it hands what the user copied to the clipboard manager. On
    // Wayland a clipboard manager reads a copy only while its owner runs: a copy just made
    // is served first.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        telvaro::ServeFreshCopy(status);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    return status;
}
