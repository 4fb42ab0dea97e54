// The values table as a user meets it: opened from the plot area of the real window, its
// cells, headers and copy judged against the curves' formulas written in the tests, its
// selection and the keyboard crosshair moving each other.
#include "app/main_window.h"
#include "curve_figures.h"
#include "desktop/look.h"
#include "interact/keyboard_crosshair.h"
#include "values/values_window.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace telvaro;
using telvaro::test::curveFormula;
using telvaro::test::readBackNear;
using telvaro::test::sampleX677;

namespace {

// A number as the readout labels show it: rounded to three decimals, no trailing zeros,
// but the separator kept when no decimal is left ("0.", "2."), minus kept where it rounds
// to zero.
QString shown(double v, const QString& separator) {
    QString s = QString::number(v, 'f', 3);
    while (s.endsWith('0')) {
        s.chop(1);
    }
    if (v < 0 && !s.startsWith('-')) {
        s.prepend('-');
    }
    return s.replace('.', separator);
}

} // namespace

class TestValues : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }
    void init();
    void cleanup();
    void cellsAreTheTracedSamples_data();
    void cellsAreTheTracedSamples();
    void opensFromTheMenuAndTheKeyOnlyAfterAPlot();
    void selectionAndCrosshairMoveEachOther();
    void copiesTheSelectedRowsInFullPrecision();
    void clearEmptiesItAndAPlotRefreshesIt();
    void escapeAndTheMainWindowCloseIt();
    void takesTheMainWindowsLook();
    void wearsTheHighContrastLookWhileOpen();
    void aScreenReaderReadsATable();

private:
    std::unique_ptr<frmMain> w;
    QWidget* plot() { return w->control(QStringLiteral("picDiagram")); }
    void click(const char* button) {
        static_cast<QPushButton*>(w->control(QString::fromLatin1(button)))->click();
    }
    // T in the plot area, then the table once it is shown.
    ValuesWindow* openWithT() {
        plot()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plot(), Qt::Key_T);
        ValuesWindow* v = w->valuesWindow();
        return v && QTest::qWaitForWindowExposed(v) ? v : nullptr;
    }
};

void TestValues::init() {
    w = std::make_unique<frmMain>();
    w->Load();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void TestValues::cleanup() {
    w.reset();
    QLocale::setDefault(QLocale::c());
}

void TestValues::cellsAreTheTracedSamples_data() {
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QString>("locale");
    QTest::newRow("all three curves") << QList<int>{} << "C";
    QTest::newRow("curve 2 not drawn") << QList<int>{2} << "C";
    QTest::newRow("only curve 3") << QList<int>{1, 2} << "C";
    QTest::newRow("a decimal comma") << QList<int>{} << "de_DE";
}

void TestValues::cellsAreTheTracedSamples() {
    QFETCH(QList<int>, hidden);
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    const QString separator = locale == "C" ? "." : ",";
    for (int k : hidden) {
        w->settings().curveShown[std::size_t(k)] = 0;
    }
    click("cmdPlot");
    ValuesWindow* v = openWithT();
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), QString("Telvaro Values"));
    const QAbstractItemModel* m = v->view()->model();
    QList<int> curves;
    for (int k = 1; k <= 3; ++k) {
        if (!hidden.contains(k)) {
            curves << k;
        }
    }
    QCOMPARE(m->rowCount(), 677);
    QCOMPARE(m->columnCount(), 1 + curves.size());
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("Center Frequency (MHz)"));
    for (qsizetype c = 0; c < curves.size(); ++c) {
        QCOMPARE(m->headerData(int(c + 1), Qt::Horizontal).toString(),
                 QString("Curve %1 (dB)").arg(curves[c]));
    }
    // Row i holds sample i, at x = i times the float nearest 4/677, as the crosshair reads it.
    for (int i = 0; i < 677; ++i) {
        const double x = sampleX677(i);
        QCOMPARE(m->index(i, 0).data().toString(), shown(float(x), separator));
        for (qsizetype c = 0; c < curves.size(); ++c) {
            const QString cell = m->index(i, int(c + 1)).data().toString();
            if (cell != shown(float(curveFormula(curves[c], x)), separator)) {
                QFAIL(qPrintable(
                    QString("row %1, curve %2 shows %3").arg(i).arg(curves[c]).arg(cell)));
            }
        }
    }
}

void TestValues::opensFromTheMenuAndTheKeyOnlyAfterAPlot() {
    // Before a plot: T does nothing and the menu's item is greyed.
    plot()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plot(), Qt::Key_T);
    QVERIFY(!w->valuesWindow());
    QTest::keyClick(plot(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = plot()->findChild<QMenu*>(QStringLiteral("plotMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QAction* show = menu->actions().value(3);
    QVERIFY(show);
    QCOMPARE(show->text(), QString("&Show Values"));
    QVERIFY(!show->isEnabled());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());

    // After one, its access key opens the window beside the main window, with the focus.
    click("cmdPlot");
    plot()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plot(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(show->isEnabled());
    QTest::keyClick(menu, Qt::Key_S);
    QTRY_VERIFY(w->valuesWindow() && w->valuesWindow()->isVisible());
    ValuesWindow* v = w->valuesWindow();
    QVERIFY(QTest::qWaitForWindowActive(v));
    QTRY_COMPARE(QApplication::focusWidget(), v->view());
    // Beside it, on the right where there is room, level with its top.
    QVERIFY2(v->frameGeometry().left() > w->frameGeometry().right(), "not right of the window");
    QCOMPARE(v->frameGeometry().top(), w->frameGeometry().top());
    // T again brings the same window back: one at a time.
    QVERIFY(openWithT() == v);
    QCOMPARE(w->findChildren<ValuesWindow*>().size(), 1);
}

void TestValues::selectionAndCrosshairMoveEachOther() {
    click("cmdPlot");
    ValuesWindow* v = openWithT();
    QVERIFY(v);
    KeyboardCrosshair* keys = w->keyboardCrosshair();
    // The keyboard crosshair in the main window selects its column's row.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    plot()->setFocus(Qt::TabFocusReason);
    for (Qt::Key key : {Qt::Key_2, Qt::Key_G}) { // onto curve 2 in the middle, then x = 3
        QTest::keyClick(plot(), key);
    }
    QCOMPARE(keys->position().x(), 507);
    const QModelIndexList rows = v->view()->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].row(), 507);
    QTest::keyClick(plot(), Qt::Key_Left);
    QCOMPARE(v->view()->selectionModel()->selectedRows().value(0).row(), 506);

    // Enter on a row puts the crosshair on its column in the main window.
    v->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(v));
    QTRY_VERIFY(!keys->shown()); // the plot area lost the focus
    v->view()->setCurrentIndex(v->view()->model()->index(100, 0));
    QTest::keyClick(v->view(), Qt::Key_Return);
    QTRY_VERIFY(w->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), plot());
    QVERIFY(keys->shown());
    QCOMPARE(keys->position().x(), 100);
    // A double click on another row does the same.
    v->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(v));
    QTRY_VERIFY(!keys->shown());
    v->view()->scrollTo(v->view()->model()->index(120, 1));
    const QRect at = v->view()->visualRect(v->view()->model()->index(120, 1));
    // As a mouse sends it: a click, then the second press as a double click and its release.
    QTest::mouseClick(v->view()->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(v->view()->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseRelease(v->view()->viewport(), Qt::LeftButton, {}, at.center());
    QTRY_VERIFY(keys->shown());
    QCOMPARE(keys->position().x(), 120);
}

void TestValues::copiesTheSelectedRowsInFullPrecision() {
    QLocale::setDefault(QLocale("de_DE"));
    w->settings().curveShown[1] = 0;
    click("cmdPlot");
    ValuesWindow* v = openWithT();
    QVERIFY(v);
    QTableView* view = v->view();
    view->selectionModel()->clearSelection();
    for (int row : {338, 5}) {
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    QCOMPARE(lines.size(), 4); // the header, two rows, and the end of the last line
    QCOMPARE(lines[0], QString("Center Frequency (MHz)\tCurve 2 (dB)\tCurve 3 (dB)"));
    QCOMPARE(lines[3], QString());
    for (int i = 0; i < 2; ++i) {
        const int sample = i == 0 ? 5 : 338; // in the table's order, whatever the selection's
        QStringList cells = lines[i + 1].split('\t');
        QCOMPARE(cells.size(), 3);
        for (QString& cell : cells) {
            QVERIFY2(!cell.contains('.'), qPrintable(cell));
            cell.replace(',', '.');
        }
        const double x = sampleX677(sample);
        QVERIFY2(readBackNear(cells[0].toDouble(), x), qPrintable(lines[i + 1]));
        QVERIFY2(readBackNear(cells[1].toDouble(), curveFormula(2, x)), qPrintable(lines[i + 1]));
        QVERIFY2(readBackNear(cells[2].toDouble(), curveFormula(3, x)), qPrintable(lines[i + 1]));
    }
}

void TestValues::clearEmptiesItAndAPlotRefreshesIt() {
    click("cmdPlot");
    ValuesWindow* v = openWithT();
    QVERIFY(v);
    auto* status = v->findChild<QLabel*>(QStringLiteral("valuesStatus"));
    QVERIFY(status);
    QCOMPARE(status->text(), QString("677 rows, one for each pixel column of the plot."));
    click("cmdClear");
    QCOMPARE(v->view()->model()->rowCount(), 0);
    QCOMPARE(v->view()->model()->columnCount(), 0);
    QCOMPARE(status->text(), QString("The table is empty: nothing is plotted."));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(v->view());
    QCOMPARE(table->text(QAccessible::Description),
             QString("The table is empty: nothing is plotted."));
    QVERIFY(v->isVisible());
    // A plot with curve 3 off refreshes it in place.
    w->settings().curveShown[3] = 0;
    click("cmdPlot");
    QCOMPARE(v->view()->model()->rowCount(), 677);
    QCOMPARE(v->view()->model()->columnCount(), 3);
    QCOMPARE(v->view()->model()->index(338, 2).data().toString(),
             shown(float(curveFormula(2, sampleX677(338))), "."));
}

void TestValues::escapeAndTheMainWindowCloseIt() {
    click("cmdPlot");
    ValuesWindow* v = openWithT();
    QVERIFY(v);
    QTest::keyClick(v->view(), Qt::Key_Escape);
    QVERIFY(!v->isVisible());
    QVERIFY(w->isVisible());
    QTRY_VERIFY(w->isActiveWindow()); // the keys go back to the main window
    QVERIFY(openWithT() == v);
    w->close();
    QVERIFY(!v->isVisible());
}

void TestValues::takesTheMainWindowsLook() {
    click("cmdPlot");
    ValuesWindow* v = openWithT();
    QVERIFY(v);
    QCOMPARE(v->palette().color(QPalette::Window), w->palette().color(QPalette::Window));
    QCOMPARE(v->font(), w->font());
    // A second look set on the main window (a high-contrast one, a larger font) reaches it.
    QPalette dark = w->palette();
    dark.setColor(QPalette::Window, QColor(0, 0, 0));
    dark.setColor(QPalette::Base, QColor(0, 0, 0));
    dark.setColor(QPalette::Text, QColor(255, 255, 0));
    w->setPalette(dark);
    QFont big = w->font();
    const int size = QFontInfo(big).pixelSize();
    big.setPixelSize(size * 2); // the window's font is sized in pixels, not points
    w->setFont(big);
    QCOMPARE(v->palette().color(QPalette::Base), QColor(0, 0, 0));
    QCOMPARE(v->view()->palette().color(QPalette::Text), QColor(255, 255, 0));
    QCOMPARE(QFontInfo(v->view()->font()).pixelSize(), size * 2);
    // And it is what the table is drawn with: its cells' ground is the new base colour.
    const QImage grab = v->view()->viewport()->grab().toImage();
    const QRect cell = v->view()->visualRect(v->view()->model()->index(3, 2));
    QCOMPARE(grab.pixelColor(QPoint(cell.left() + 2, cell.top() + 1) * grab.devicePixelRatio()),
             QColor(0, 0, 0));
}

void TestValues::wearsTheHighContrastLookWhileOpen() {
    click("cmdPlot");
    ValuesWindow* v = openWithT();
    QVERIFY(v);
    const QRect cell = v->view()->visualRect(v->view()->model()->index(3, 2));
    const auto ground = [&] {
        const QImage grab = v->view()->viewport()->grab().toImage();
        return grab.pixelColor(QPoint(cell.left() + 2, cell.top() + 1) * grab.devicePixelRatio());
    };
    const QColor legacy = ground();
    QVERIFY(legacy.lightness() > 200); // dark text on a light table, as the main window's fields

    // The dark high-contrast look worn by the main window while the table is open: the
    // table's cells turn dark and their text light, and the usual look comes back after.
    w->applyLook(MakeHighContrastLook(Ground::Dark));
    QVERIFY2(ground().lightness() < 40, qPrintable(ground().name()));
    QVERIFY(v->view()->palette().color(QPalette::Text).lightness() > 215);
    w->applyLook(std::nullopt);
    QCOMPARE(ground(), legacy);
}

void TestValues::aScreenReaderReadsATable() {
    click("cmdPlot");
    ValuesWindow* v = openWithT();
    QVERIFY(v);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(v->view());
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QAccessibleTableInterface* t = table->tableInterface();
    QVERIFY(t);
    QCOMPARE(t->rowCount(), 677);
    QCOMPARE(t->columnCount(), 4);
    QAccessibleInterface* cell = t->cellAt(338, 2);
    QVERIFY(cell && cell->tableCellInterface());
    QCOMPARE(cell->text(QAccessible::Name), shown(float(curveFormula(2, sampleX677(338))), "."));
    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    const QString header = headers[0]->text(QAccessible::Name);
    // Qt makes the header cells anew for each call and leaves them to the caller.
    for (QAccessibleInterface* h : headers) {
        QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(h));
    }
    QCOMPARE(header, QString("Curve 2 (dB)"));
}

QTEST_MAIN(TestValues)
#include "tst_values.moc"
