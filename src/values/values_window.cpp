// The values window: its table, keys, place and look.
#include "values_window.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace telvaro {

namespace {

constexpr int Gap = 8; // pixels between the main window's frame and this one's

QString statusOf(const ValuesModel& m) {
    return m.empty() ? QStringLiteral("The table is empty: nothing is plotted.")
                     : QStringLiteral("%1 rows, one for each pixel column of the plot.")
                           .arg(m.rowCount());
}

} // namespace

ValuesWindow::ValuesWindow(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), main_(mainWindow), model_(new ValuesModel(this)) {
    setObjectName(QStringLiteral("valuesWindow"));
    setWindowTitle(QStringLiteral("Telvaro Values"));
    setAttribute(Qt::WA_QuitOnClose, false); // the main window's close ends the program

    status_ = new QLabel(statusOf(*model_), this);
    status_->setObjectName(QStringLiteral("valuesStatus"));
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("valuesTable"));
    view_->setAccessibleName(QStringLiteral("Values"));
    view_->setAccessibleDescription(statusOf(*model_));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTabKeyNavigation(false); // Tab leaves the table, as in any dialog
    view_->verticalHeader()->hide();   // the row numbers say nothing the x does not
    // 677 rows of one height: measured once, not row by row.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    status_->setBuddy(view_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(view_);

    auto* copy = new QAction(tr("&Copy"), this);
    copy->setShortcuts(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, &ValuesWindow::copySelection);
    addAction(copy);
    connect(view_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { emit chosen(model_->columnOfRow(index.row())); });

    takeLook();
    main_->installEventFilter(this);
    view_->installEventFilter(this);
    resize(520, 560);
}

void ValuesWindow::setValues(const std::optional<TracedCurves>& traced,
                             std::vector<TracedColumn> columns) {
    model_->setValues(traced, std::move(columns));
    status_->setText(statusOf(*model_));
    // Also the table's description: a screen reader in the table hears that it changed.
    view_->setAccessibleDescription(statusOf(*model_));
}

void ValuesWindow::selectColumn(int column) {
    const int row = model_->rowOfColumn(column);
    if (row < 0) {
        return;
    }
    const int keep = std::max(0, view_->currentIndex().column());
    const QModelIndex index = model_->index(row, keep);
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    view_->scrollTo(index);
}

void ValuesWindow::copySelection() {
    std::vector<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    if (rows.empty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(model_->copyText(std::move(rows)));
}

void ValuesWindow::open() {
    if (!isVisible()) {
        // Right of the main window's frame where it fits on that screen, else left of it,
        // else as far right as it fits.
        const QRect outer = main_->frameGeometry();
        const QScreen* screen = main_->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect(outer.topLeft(), size());
        // Before its first showing the window manager has not framed this window yet: its
        // frame will be as wide as the main window's.
        const QSize own = frameGeometry().size() - geometry().size();
        const QSize frame =
            own.isEmpty() ? main_->frameGeometry().size() - main_->geometry().size() : own;
        // No taller than the screen leaves room for.
        resize(width(), std::min(height(), room.height() - frame.height()));
        const int width = size().width() + frame.width();
        const int height = size().height() + frame.height();
        int x = outer.right() + 1 + Gap;
        if (x + width > room.right() + 1) {
            x = outer.left() - Gap - width >= room.left() ? outer.left() - Gap - width
                                                          : room.right() + 1 - width;
        }
        move(std::max(room.left(), x),
             std::max(room.top(), std::min(outer.top(), room.bottom() + 1 - height)));
        if (model_->rowCount() > 0 && !view_->currentIndex().isValid()) {
            view_->setCurrentIndex(model_->index(0, 0));
        }
        show();
    }
    raise();
    activateWindow();
    view_->setFocus(Qt::OtherFocusReason);
}

void ValuesWindow::takeLook() {
    // Where the main window's look changes (a scale, a high-contrast look), this follows.
    setPalette(main_->palette());
    setFont(main_->font());
}

void ValuesWindow::announceCurrentCell() {
    const QModelIndex current = view_->currentIndex();
    if (!QAccessible::isActive() || !current.isValid() || !view_->hasFocus()) {
        return;
    }
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view_);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface* cell = cells ? cells->cellAt(current.row(), current.column()) : nullptr;
    if (!cell) {
        return;
    }
    QAccessibleEvent focus(view_, QAccessible::Focus);
    focus.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&focus);
}

bool ValuesWindow::eventFilter(QObject* watched, QEvent* event) {
    // The table taking the focus is told as the table alone, and a screen reader would not
    // say where in it the user is: the cell is told after it.
    if (watched == view_ && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, this, &ValuesWindow::announceCurrentCell);
    }
    if (watched == main_ &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)) {
        takeLook();
    }
    return QWidget::eventFilter(watched, event);
}

void ValuesWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange ||
        event->type() == QEvent::ApplicationFontChange) {
        takeLook();
    }
}

void ValuesWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Back to the main window, whose keys the user was using: without a window manager
    // nothing else would give it the keyboard again.
    if (main_->isVisible()) {
        main_->activateWindow();
    }
}

void ValuesWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace telvaro
