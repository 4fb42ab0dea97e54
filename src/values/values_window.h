// "Telvaro Values": the values table's own window, beside the main window, for reading the
// diagram without seeing it and for picking a column of it by its numbers.
#pragma once

#include "values/values_model.h"

#include <QWidget>

class QLabel;
class QTableView;

namespace telvaro {

// A window of its own (a child of the main window, so it goes when the main window goes),
// with a line that says what the table holds and the table: whole rows selected, nothing
// editable. Escape and the close box close it; Ctrl+C copies the selected rows
// (ValuesModel::copyText); Enter or a double click on a row emits chosen with its pixel
// column. Its palette and font are the main window's, taken again whenever the main
// window's change.
class ValuesWindow : public QWidget {
    Q_OBJECT
public:
    explicit ValuesWindow(QWidget* mainWindow);

    ValuesModel& model() { return *model_; }
    QTableView* view() const { return view_; }
    // A new plot's rows, or none after a clear; the line above the table says which.
    void setValues(const std::optional<TracedCurves>& traced, std::vector<TracedColumn> columns);
    // Selects the row of that pixel column and scrolls to it (nothing where there is none).
    void selectColumn(int column);
    // Copies the selected rows to the clipboard.
    void copySelection();
    // Places the window beside the main window (right of it, else left of it, on its screen)
    // and shows it, or raises and activates it where it is already shown.
    void open();

signals:
    void chosen(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void takeLook();
    // Tells assistive technology that the current cell has the focus, as moving onto it
    // does.
    void announceCurrentCell();

    QWidget* main_;
    ValuesModel* model_;
    QLabel* status_;
    QTableView* view_;
};

} // namespace telvaro
