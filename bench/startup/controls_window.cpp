// A third reference for start-up time and memory: telvaro's 35 controls from its layout
// table as plain Qt widgets in Fusion, at the same places and in the same fonts, with none
// of telvaro's own drawing, wiring, placement or accessibility. What telvaro costs beyond
// this is its own; what this costs beyond the label-and-button floor is the controls'.
#include "app/layout.h"
#include "surface/fonts.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <map>

namespace {

constexpr int PlotBorder = 2;

void fill(QWidget* w, QColor c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

int main(int argc, char** argv) {
    using namespace telvaro;
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("telvaro-floor-controls"));
    fill(&window, QColor(192, 192, 192));
    window.setFont(ControlFont(DefaultFontPoints));
    window.resize(792, 541);

    std::map<std::string_view, QWidget*> containers{{"frmMain", &window}};
    for (const ControlSpec& c : FormLayout()) {
        QWidget* parent = containers.at(c.container);
        const QString caption = QString::fromUtf8(c.caption.data(), qsizetype(c.caption.size()));
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::Frame:
            w = new QGroupBox(caption, parent);
            break;
        case Kind::OptionButton:
            w = new QRadioButton(caption, parent);
            break;
        case Kind::Label:
        case Kind::Image:
            w = new QLabel(caption, parent);
            break;
        case Kind::TextBox:
            w = new QLineEdit(parent);
            break;
        case Kind::CommandButton:
            w = new QPushButton(caption, parent);
            break;
        case Kind::PictureBox: {
            auto* plot = new QFrame(parent);
            plot->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            plot->setLineWidth(PlotBorder);
            w = plot;
            break;
        }
        }
        if (c.kind == Kind::PictureBox) {
            fill(w, QColor(239, 239, 222)); // where the probe looks, as in telvaro
        } else if (c.look == Look::Panel || c.look == Look::PanelLabel) {
            fill(w, QColor(192, 192, 192));
        }
        if (c.look == Look::AxisTitle) {
            w->setFont(ControlFont(AxisTitleFontPoints));
        }
        const int inset = c.container == "picDiagram" ? PlotBorder : 0;
        w->setGeometry(inset + c.left / TwipsPerPixel, inset + c.top / TwipsPerPixel,
                       c.width / TwipsPerPixel, c.height / TwipsPerPixel);
        containers.emplace(c.name, w);
    }
    window.show();
    return app.exec();
}
