// What the window shows assistive technology, read through Qt's accessibility interfaces:
// the plot area as a chart, each crosshair readout as a new focused child inside it, and
// fields that report no caret move on their first focus. (The events that carry these to a
// screen reader are checked over AT-SPI in tests/a11y, where accessibility is active.)
#include "app/main_window.h"
#include "access/plot_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace telvaro;

namespace {

// What the keyboard crosshair says at three places, before any plot and after one.
const QString First = QStringLiteral("X: 5070, Y: 1950");
const QString Second = QStringLiteral("X: 2.021 MHz, Y: 10.766 dB; curve 1 5.12, curve 2 4.331, "
                                      "curve 3 4.01");
const QString Third = QStringLiteral("X: 2.031 MHz, Y: 10.766 dB; curve 1 5.12, curve 2 4.331, "
                                     "curve 3 4.01; following curve 2");

} // namespace

class TestAccessible : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void plotAreaIsAChart();
    void eachReadoutTakesTheFocusInsideThePlotArea();
    void theSameReadoutAgainIsAnnouncedAgain();
    void noReadoutLeavesThePlotAreaFocused();
    void aReadoutDoesNotPullTheFocusFromElsewhere();
    void fieldsReportNoCaretMoveOnTheirFirstFocus();

private:
    std::unique_ptr<frmMain> w;
    QWidget* plotWidget() { return w->control(QStringLiteral("picDiagram")); }
    QAccessibleInterface* plot() { return QAccessible::queryAccessibleInterface(plotWidget()); }
    // The plot area's children that are not widgets: the crosshair, while it is shown.
    std::vector<QAccessibleInterface*> crosshairs();
    void focusPlot();
};

void TestAccessible::init() {
    w = std::make_unique<frmMain>();
    w->Load();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void TestAccessible::cleanup() {
    w.reset();
}

std::vector<QAccessibleInterface*> TestAccessible::crosshairs() {
    std::vector<QAccessibleInterface*> found;
    QAccessibleInterface* p = plot();
    for (int i = 0; i < p->childCount(); ++i) {
        QAccessibleInterface* child = p->child(i);
        if (child && !child->object()) {
            found.push_back(child);
        }
    }
    return found;
}

void TestAccessible::focusPlot() {
    plotWidget()->setFocus(Qt::TabFocusReason);
    QVERIFY(plotWidget()->hasFocus());
}

void TestAccessible::plotAreaIsAChart() {
    QAccessibleInterface* p = plot();
    QVERIFY(p);
    QCOMPARE(p->role(), QAccessible::Chart);
    QCOMPARE(p->text(QAccessible::Name), QStringLiteral("Decibel against Center Frequency (MHz)"));
    QVERIFY(p->state().focusable);
    // The two readout labels are its children, and no crosshair while none is shown.
    QCOMPARE(p->childCount(), 2);
    QVERIFY(crosshairs().empty());
    // Labelled by the two axis titles, the y title's text among the window's objects as a
    // text of its own, though the screen has it as pixels only.
    QStringList labels;
    for (const auto& [label, relation] : p->relations(QAccessible::Label)) {
        QCOMPARE(relation, QAccessible::Label);
        QCOMPARE(label->role(), QAccessible::StaticText);
        labels << label->text(QAccessible::Name);
    }
    QCOMPARE(labels, QStringList({"Decibel", "Center Frequency (MHz)"}));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w.get());
    QStringList texts;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* i) {
        if (i->role() == QAccessible::StaticText) {
            texts << i->text(QAccessible::Name);
        }
        for (int c = 0; c < i->childCount(); ++c) {
            walk(i->child(c));
        }
    };
    walk(window);
    QVERIFY2(texts.contains("Decibel"), qPrintable(texts.join('|')));
}

void TestAccessible::eachReadoutTakesTheFocusInsideThePlotArea() {
    focusPlot();
    QAccessibleInterface* p = plot();
    QAccessibleInterface* previous = nullptr;
    for (const QString& readout : {First, Second, Third}) {
        w->plotAccessibility()->setReadout(readout);
        QCOMPARE(w->plotAccessibility()->readout(), readout);
        QAccessibleInterface* crosshair = p->focusChild();
        QVERIFY(crosshair);
        QVERIFY(!crosshair->object());
        QCOMPARE(crosshair->text(QAccessible::Name), readout);
        // A reader speaks a focus change only for another object than the one it has.
        QVERIFY(crosshair != previous);
        QCOMPARE(crosshair->parent(), p);
        QVERIFY(crosshair->state().focused);
        QVERIFY(crosshair->state().focusable);
        QVERIFY(!crosshair->state().invisible);
        QCOMPARE(crosshair->rect(), p->rect());
        // One crosshair in the tree, found where its parent says it is.
        QCOMPARE(crosshairs(), std::vector<QAccessibleInterface*>{crosshair});
        QCOMPARE(p->childCount(), 3);
        QCOMPARE(p->child(p->indexOfChild(crosshair)), crosshair);
        if (previous) {
            QVERIFY(!previous->state().focused);
            QVERIFY(previous->state().invisible);
            QCOMPARE(p->indexOfChild(previous), -1);
        }
        previous = crosshair;
    }
}

void TestAccessible::theSameReadoutAgainIsAnnouncedAgain() {
    focusPlot();
    w->plotAccessibility()->setReadout(First);
    QAccessibleInterface* once = plot()->focusChild();
    w->plotAccessibility()->setReadout(First);
    QAccessibleInterface* again = plot()->focusChild();
    QVERIFY(once && again);
    QVERIFY(once != again);
    QCOMPARE(again->text(QAccessible::Name), First);
}

void TestAccessible::noReadoutLeavesThePlotAreaFocused() {
    focusPlot();
    w->plotAccessibility()->setReadout(Second);
    QVERIFY(!crosshairs().empty());
    w->plotAccessibility()->setReadout(QString());
    QVERIFY(crosshairs().empty());
    QCOMPARE(plot()->childCount(), 2);
    QCOMPARE(w->plotAccessibility()->readout(), QString());
    QAccessibleInterface* focus = plot()->focusChild();
    QVERIFY(!focus || focus->object());
    QVERIFY(plot()->state().focused);
}

void TestAccessible::aReadoutDoesNotPullTheFocusFromElsewhere() {
    // The focus is in the first field since start-up.
    QVERIFY(!plotWidget()->hasFocus());
    w->plotAccessibility()->setReadout(First);
    const auto shown = crosshairs();
    QCOMPARE(int(shown.size()), 1);
    QCOMPARE(shown.front()->text(QAccessible::Name), First);
    QVERIFY(!shown.front()->state().focused);
}

void TestAccessible::fieldsReportNoCaretMoveOnTheirFirstFocus() {
    // Qt reports a caret move to assistive technology exactly when a field's cursor
    // position signal goes out. From the first field, where the window starts, through
    // the other four to the plot area, and back.
    std::vector<std::unique_ptr<QSignalSpy>> moves;
    for (int i = 0; i < 5; ++i) {
        auto* field = qobject_cast<QLineEdit*>(w->control(QStringLiteral("txtPar(%1)").arg(i)));
        QVERIFY(field);
        moves.push_back(std::make_unique<QSignalSpy>(field, &QLineEdit::cursorPositionChanged));
    }
    QCOMPARE(QApplication::focusWidget(), w->control(QStringLiteral("txtPar(0)")));
    for (const char* name : {"txtPar(1)", "txtPar(2)", "txtPar(3)", "txtPar(4)", "picDiagram"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->control(QString::fromLatin1(name)));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), w->control(QStringLiteral("txtPar(4)")));
    for (int i = 0; i < 5; ++i) {
        QVERIFY2(moves[std::size_t(i)]->isEmpty(), qPrintable(QStringLiteral("txtPar(%1)").arg(i)));
    }
}

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
