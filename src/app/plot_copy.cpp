// The plot area's copy commands, their shortcut and their context menu.
#include "plot_copy.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

namespace telvaro {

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
    auto* mime = new QMimeData;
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

void PlotCopy::openMenu(QPoint at, bool fromKeyboard) {
    if (!menu_) {
        menu_ = new QMenu(plot_);
        menu_->setObjectName(QStringLiteral("plotMenu"));
        picture_ = menu_->addAction(tr("Copy &Picture"), this, &PlotCopy::copyPicture);
        values_ = menu_->addAction(tr("Copy &Values"), this, &PlotCopy::copyValues);
        menu_->addAction(both_);
    }
    values_->setEnabled(sources_.hasValues());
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

} // namespace telvaro
