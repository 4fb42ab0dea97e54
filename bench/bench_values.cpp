// Opening the values table after a plot: its window made, its 677 rows taken from the traced
// samples, shown beside the main window and drawn, against a floor that shows and draws the
// same window with an empty table.
#include "app/main_window.h"
#include "values/values_window.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace telvaro;

namespace {

struct Plotted {
    frmMain w;
    Plotted() {
        w.Load();
        w.show();
        static_cast<QPushButton*>(w.control(QStringLiteral("cmdPlot")))->click();
        QCoreApplication::processEvents();
    }
};

// The floor: a window of the same size with a table and no rows, shown and drawn.
void BM_ValuesFloor(benchmark::State& state) {
    Plotted p;
    QStandardItemModel empty;
    for (auto _ : state) {
        QWidget window(&p.w, Qt::Window);
        auto* view = new QTableView(&window);
        view->setModel(&empty);
        (new QVBoxLayout(&window))->addWidget(view);
        window.resize(520, 560);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ValuesFloor)->Unit(benchmark::kMillisecond);

// The first opening: what T does the first time after a plot.
void BM_ValuesOpen(benchmark::State& state) {
    Plotted p;
    const TracedCurves traced = *p.w.keyboardCrosshair()->traced();
    for (auto _ : state) {
        ValuesWindow v(&p.w);
        v.setValues(traced, TracedColumnsOf(p.w.plotSurface(), traced));
        v.open();
        benchmark::DoNotOptimize(v.grab());
        QCoreApplication::processEvents();
        state.counters["rows"] = v.model().rowCount();
    }
}
BENCHMARK(BM_ValuesOpen)->Unit(benchmark::kMillisecond);

// A new plot while the table is open: its rows replaced and drawn again.
void BM_ValuesRefresh(benchmark::State& state) {
    Plotted p;
    p.w.ShowValues();
    auto* plot = static_cast<QPushButton*>(p.w.control(QStringLiteral("cmdPlot")));
    for (auto _ : state) {
        plot->click();
        benchmark::DoNotOptimize(p.w.valuesWindow()->grab());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ValuesRefresh)->Unit(benchmark::kMillisecond);

} // namespace
