// What a crosshair move costs on a shown plot area, handler and repaint of what it changed,
// next to what the XOR pen saves it: drawing the diagram anew and repainting it.
#include "annotate/grid.h"
#include "app/readout_label.h"
#include "interact/crosshair.h"
#include "plot/auto_scale.h"
#include "plot/plot_curves.h"
#include "plot/plot_settings.h"
#include "surface/surface_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QWindow>

#include <benchmark/benchmark.h>

using namespace telvaro;

namespace {

// Counts the paint events the plot area receives.
struct PaintCounter : QObject {
    std::int64_t paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// The plot area as the window has it: 677 x 261 inside its border, the two readout labels
// sizing themselves to their text, the three curves drawn.
struct PlotArea {
    SurfaceWidget widget{QSize(677, 261), Rgb(239, 239, 222), 2};
    ReadoutLabel* lblXcord = new ReadoutLabel(&widget);
    ReadoutLabel* lblYcord = new ReadoutLabel(&widget);
    PlotSettings settings;
    Crosshair cross{widget.surface(), settings, {}, {}};
    PaintCounter counter;

    PlotArea() {
        AssignPlotDefaults(settings);
        lblXcord->move(237, 2);
        lblYcord->move(401, 2);
        auto caption = [](ReadoutLabel* label) {
            return [label](const QString& s) { label->setCaption(s); };
        };
        cross.readout = {caption(lblXcord), caption(lblYcord)};
        Surface& pic = widget.surface();
        pic.SetScaleMode(ScaleMode::Pixels);
        const std::int32_t n = std::int32_t(pic.ScaleWidth());
        AutoScale(pic, settings, settings.xMin, settings.xMax, n);
        PlotCurves(pic, settings, settings.xMin, settings.xMax, n);
        widget.show();
        for (int i = 0; i < 1000 && !(widget.windowHandle() && widget.windowHandle()->isExposed());
             ++i) {
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        widget.installEventFilter(&counter);
    }

    bool shown() const { return widget.windowHandle() && widget.windowHandle()->isExposed(); }
};

void BM_CrosshairMove(benchmark::State& state) {
    PlotArea area;
    if (!area.shown()) {
        state.SkipWithError("the plot area was never exposed");
        return;
    }
    Surface& pic = area.widget.surface();
    const float x1 = float(pic.scaleXFromPixel(200)), y1 = float(pic.scaleYFromPixel(80));
    const float x2 = float(pic.scaleXFromPixel(420)), y2 = float(pic.scaleYFromPixel(170));
    picDiagram_MouseDown(area.cross, 1, 0, x1, y1);
    QCoreApplication::sendPostedEvents();
    area.counter.paints = 0;
    bool second = false;
    for (auto _ : state) {
        second = !second;
        picDiagram_MouseMove(area.cross, 1, 0, second ? x2 : x1, second ? y2 : y1);
        // Runs the repaint of the rectangles the move reported, as the event loop would.
        QCoreApplication::sendPostedEvents();
    }
    if (area.counter.paints == 0) {
        state.SkipWithError("the moves were never repainted");
    }
    state.counters["paints"] =
        benchmark::Counter(double(area.counter.paints), benchmark::Counter::kAvgIterations);
    picDiagram_MouseUp(area.cross, 1, 0, x1, y1);
}
BENCHMARK(BM_CrosshairMove);

// The handler and the label updates alone, with the repaint left out: what of a move is
// ours, the rest being Qt's paint of the changed rectangles.
void BM_CrosshairMoveHandler(benchmark::State& state) {
    PlotArea area;
    Surface& pic = area.widget.surface();
    const float x1 = float(pic.scaleXFromPixel(200)), y1 = float(pic.scaleYFromPixel(80));
    const float x2 = float(pic.scaleXFromPixel(420)), y2 = float(pic.scaleYFromPixel(170));
    picDiagram_MouseDown(area.cross, 1, 0, x1, y1);
    bool second = false;
    for (auto _ : state) {
        second = !second;
        picDiagram_MouseMove(area.cross, 1, 0, second ? x2 : x1, second ? y2 : y1);
    }
    picDiagram_MouseUp(area.cross, 1, 0, x1, y1);
    QCoreApplication::sendPostedEvents();
}
BENCHMARK(BM_CrosshairMoveHandler);

// What a crosshair without the XOR pen would cost per move: the diagram drawn again
// (scale, curves, grid) and the whole plot area repainted.
void BM_PlotAreaReplot(benchmark::State& state) {
    PlotArea area;
    if (!area.shown()) {
        state.SkipWithError("the plot area was never exposed");
        return;
    }
    Surface& pic = area.widget.surface();
    area.counter.paints = 0;
    for (auto _ : state) {
        pic.Cls();
        pic.SetScaleMode(ScaleMode::Pixels);
        const std::int32_t n = std::int32_t(pic.ScaleWidth());
        AutoScale(pic, area.settings, area.settings.xMin, area.settings.xMax, n);
        PlotCurves(pic, area.settings, area.settings.xMin, area.settings.xMax, n);
        DrawGrid(pic, area.settings);
        area.widget.repaint();
    }
    if (area.counter.paints == 0) {
        state.SkipWithError("the plot area was never repainted");
    }
    state.counters["paints"] =
        benchmark::Counter(double(area.counter.paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlotAreaReplot);

} // namespace
