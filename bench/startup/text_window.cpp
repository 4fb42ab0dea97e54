// The floor for start-up time and memory that a window with captions cannot go below: a
// window of telvaro's size as created, one label and one button, in telvaro's style and
// fonts, so that it loads the font database and shapes its texts as telvaro must.
#include "surface/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

// As telvaro's controls have it: "Sans Serif" at 8.25 points, at 96 dots per inch.
QFont captionFont() {
    QFont f;
    f.setFamilies(telvaro::FontFamilies(QStringLiteral("Sans Serif")));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QWidget w;
    w.setWindowTitle(QStringLiteral("telvaro-floor-text"));
    // The probe looks for the plot area's background where telvaro's plot area is.
    QPalette p = w.palette();
    p.setColor(QPalette::Window, QColor(239, 239, 222));
    w.setPalette(p);
    w.setAutoFillBackground(true);
    w.resize(792, 541);

    auto* label = new QLabel(QStringLiteral("Center Frequency (MHz)"), &w);
    label->setFont(captionFont());
    label->setGeometry(324, 516, 189, 19);
    auto* button = new QPushButton(QStringLiteral("Print Pl&ots"), &w);
    button->setFont(captionFont());
    button->setGeometry(472, 188, 81, 25);

    w.show();
    return app.exec();
}
