// A second reference for start-up time and memory: a bare Qt window of telvaro's placed
// size, no controls, no text, so it never loads the font database.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("telvaro-floor"));
    QPalette p = w.palette();
    p.setColor(QPalette::Window, QColor(239, 239, 222));
    w.setPalette(p);
    w.setAutoFillBackground(true);
    w.resize(800, 568);
    w.show();
    return app.exec();
}
