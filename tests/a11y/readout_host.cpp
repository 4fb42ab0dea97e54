// The window as the program opens it, with a stand-in for the keyboard crosshair: while the
// plot area has the focus, each Right arrow hands the next of the texts given on the
// command line to the plot area's accessible side; Escape and the focus leaving the plot
// area hand it the empty text. The screen-reader tests drive that side with texts of their
// own through it.
//
// Usage: readout_host TEXT...
#include "app/main_window.h"
#include "app/plot_accessible.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>

namespace {

class StandIn : public QObject {
public:
    StandIn(telvaro::frmMain* window, QStringList texts)
        : window_(window), texts_(std::move(texts)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            window_->plotAccessibility()->setReadout(QString());
        }
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Right && next_ < texts_.size()) {
            window_->plotAccessibility()->setReadout(texts_[next_++]);
            return true;
        }
        if (key == Qt::Key_Escape) {
            window_->plotAccessibility()->setReadout(QString());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    telvaro::frmMain* window_;
    QStringList texts_;
    qsizetype next_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList texts = QApplication::arguments();
    texts.removeFirst();

    telvaro::frmMain window;
    StandIn standIn(&window, texts);
    window.control(QStringLiteral("picDiagram"))->installEventFilter(&standIn);
    window.Load();
    window.show();
    window.raise();
    window.activateWindow();
    return app.exec();
}
