// Program entry: checks that there is a display, then opens the window.
#include "surface/surface_widget.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("telvaro: no display to open the window on (DISPLAY is not set)\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    telvaro::SurfaceWidget w(QSize(677, 261), telvaro::Rgb(239, 239, 222), 2);
    w.setWindowTitle("Telvaro");
    w.show();
    return app.exec();
}
