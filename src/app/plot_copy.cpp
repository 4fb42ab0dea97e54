// The plot area's copy commands, their shortcut and their context menu.
#include "plot_copy.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace telvaro {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the program's end waits for one more read of a fresh copy, and for all of them.
constexpr milliseconds Quiet(1000), AtMost(5000);

// When the program's copy was last made or read. The clipboard's data is made and read on
// the main thread only.
Clock::time_point lastUse;

// The copy's data, telling when a program reads it: the clipboard asks it for the
// picture or the text each time another program reads a type.
class CopyData : public QMimeData {
protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override {
        lastUse = Clock::now();
        return QMimeData::retrieveData(type, as);
    }
};

milliseconds quietFor() {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - lastUse);
}

} // namespace

PlotCopy::PlotCopy(QWidget* plot, CopySources sources)
    : QObject(plot), plot_(plot), sources_(std::move(sources)) {
    // The one action made now: its shortcut must work before the menu is ever opened.
    both_ = new QAction(tr("Copy &Both"), plot);
    both_->setShortcuts(QKeySequence::Copy);       // Ctrl+C, and Ctrl+Insert and the Copy key
    both_->setShortcutContext(Qt::WidgetShortcut); // the plot area's own, while it has the focus
    connect(both_, &QAction::triggered, this, &PlotCopy::copyBoth);
    plot->addAction(both_);
    plot->installEventFilter(this);
}

void PlotCopy::put(bool picture, bool values) {
    auto* mime = new CopyData;
    if (picture) {
        // Kept as an image: Qt writes the PNG (and the other image types it offers) only
        // when a program asks for it.
        mime->setImageData(sources_.picture());
    }
    if (values) {
        if (const std::optional<QString> text = sources_.values()) {
            mime->setText(*text);
        }
    }
    // The clipboard takes the data; on X11 Qt hands it to a clipboard manager at exit.
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    lastUse = Clock::now();
}

void PlotCopy::copyPicture() {
    put(true, false);
}

void PlotCopy::copyValues() {
    if (sources_.hasValues()) {
        put(false, true);
    }
}

void PlotCopy::copyBoth() {
    put(true, true);
}

void PlotCopy::showValues() {
    if (sources_.hasValues() && sources_.showValues) {
        sources_.showValues();
    }
}

void PlotCopy::openMenu(QPoint at, bool fromKeyboard) {
    if (!menu_) {
        menu_ = new QMenu(plot_);
        menu_->setObjectName(QStringLiteral("plotMenu"));
        picture_ = menu_->addAction(tr("Copy &Picture"), this, &PlotCopy::copyPicture);
        values_ = menu_->addAction(tr("Copy &Values"), this, &PlotCopy::copyValues);
        menu_->addAction(both_);
        show_ = menu_->addAction(tr("&Show Values"), this, &PlotCopy::showValues);
        // Shown as its key; the plot area's own T is handled below, since a shortcut of the
        // plot area would stay greyed with the item between two openings of the menu.
        show_->setShortcut(QKeySequence(Qt::Key_T));
        show_->setShortcutContext(Qt::WidgetShortcut);
        show_->setShortcutVisibleInContextMenu(true);
    }
    values_->setEnabled(sources_.hasValues());
    show_->setEnabled(sources_.hasValues());
    menu_->popup(plot_->mapToGlobal(at));
    if (fromKeyboard) {
        menu_->setActiveAction(picture_);
    }
}

void PlotCopy::openKeyboardMenu() {
    // While a button is held the mouse has the plot area: a popup would take the release
    // from a crosshair drag, which would then never end.
    if (held_ == Qt::NoButton) {
        openMenu(sources_.keyboardAnchor(), true);
    }
}

bool PlotCopy::eventFilter(QObject* watched, QEvent* event) {
    if (watched != plot_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* e = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        if ((e->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
            (e->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
            openKeyboardMenu();
            return true;
        }
        if (e->key() == Qt::Key_T && mods == Qt::NoModifier && held_ == Qt::NoButton) {
            showValues();
            return true;
        }
        break;
    }
    case QEvent::ContextMenu: {
        const auto* e = static_cast<const QContextMenuEvent*>(event);
        if (e->reason() == QContextMenuEvent::Keyboard) {
            openKeyboardMenu();
        }
        return true; // a mouse's opens on the release, below
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* e = static_cast<const QMouseEvent*>(event);
        held_ = e->buttons();
        rightAlone_ = e->button() == Qt::RightButton && e->buttons() == Qt::RightButton;
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* e = static_cast<const QMouseEvent*>(event);
        held_ = e->buttons();
        if (e->button() == Qt::RightButton && rightAlone_ && e->buttons() == Qt::NoButton &&
            plot_->rect().contains(e->position().toPoint())) {
            rightAlone_ = false;
            openMenu(e->position().toPoint(), false);
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ServeFreshCopy(int status) {
    auto fresh = [] { return quietFor() < Quiet && QGuiApplication::clipboard()->ownsClipboard(); };
    if (!fresh()) {
        return; // the usual end: nothing copied, or copied long ago, or copied over since
    }
    std::thread([status] {
        std::this_thread::sleep_for(AtMost);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }).detach();
    // The window has gone; the loop serves the clipboard's requests, which Qt answers on
    // this thread as they come.
    QEventLoop loop;
    QTimer check;
    check.setSingleShot(true);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (fresh()) {
            check.start(Quiet - quietFor() + milliseconds(1));
        } else {
            loop.quit();
        }
    });
    check.start(Quiet - quietFor() + milliseconds(1));
    loop.exec();
}

} // namespace telvaro
