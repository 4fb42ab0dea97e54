// What a crosshair move costs on a shown plot area, handler and repaint of what it changed,
// next to what the XOR pen saves it: drawing the diagram anew and repainting it.
#include "annotate/grid.h"
#include "app/crosshair_wiring.h"
#include "app/plot_look.h"
#include "app/readout_label.h"
#include "interact/crosshair.h"
#include "interact/keyboard_crosshair.h"
#include "plot/auto_scale.h"
#include "plot/plot_curves.h"
#include "plot/plot_settings.h"
#include "surface/surface_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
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
// sizing themselves to their text, the mouse wired to the handlers, the three curves drawn.
struct PlotArea {
    SurfaceWidget widget{QSize(677, 261), Rgb(239, 239, 222), 2};
    ReadoutLabel* lblXcord = new ReadoutLabel(&widget);
    ReadoutLabel* lblYcord = new ReadoutLabel(&widget);
    PlotSettings settings;
    Crosshair cross{widget.surface(), settings, {}, {}};
    PaintCounter counter;

    explicit PlotArea(const std::optional<HighContrastLook>& look = std::nullopt) {
        AssignPlotDefaults(settings);
        WearPlotLook(settings, look);
        widget.surface().SetBackColor(PlotGround(look));
        lblXcord->move(237, 2);
        lblYcord->move(401, 2);
        auto caption = [](ReadoutLabel* label) {
            return [label](const QString& s) { label->setCaption(s); };
        };
        cross.readout = {caption(lblXcord), caption(lblYcord)};
        WireMouseToCrosshair(widget, cross);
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

// A held left button moving back and forth between two places, each move repainted as the
// event loop would: what the mouse crosshair costs between those places.
void MouseMovesBetween(benchmark::State& state, PlotArea& area, float x1, float y1, float x2,
                       float y2) {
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

// Moves between two far places, (200, 80) and (420, 170), in the given look.
void MovesBetweenFarPlaces(benchmark::State& state, const std::optional<HighContrastLook>& look) {
    PlotArea area(look);
    if (!area.shown()) {
        state.SkipWithError("the plot area was never exposed");
        return;
    }
    Surface& pic = area.widget.surface();
    const float x1 = float(pic.scaleXFromPixel(200)), y1 = float(pic.scaleYFromPixel(80));
    const float x2 = float(pic.scaleXFromPixel(420)), y2 = float(pic.scaleYFromPixel(170));
    MouseMovesBetween(state, area, x1, y1, x2, y2);
}

void BM_CrosshairMove(benchmark::State& state) {
    MovesBetweenFarPlaces(state, std::nullopt);
}
BENCHMARK(BM_CrosshairMove);

// The same move in the legacy look (hc:0) and the high-contrast one (hc:1), side by side:
// there the crosshair is solid, over dashed curves two pixels wide.
void BM_CrosshairMoveLook(benchmark::State& state) {
    MovesBetweenFarPlaces(state, state.range(0) ? std::optional(MakeHighContrastLook(Ground::Light))
                                                : std::nullopt);
}
BENCHMARK(BM_CrosshairMoveLook)->Arg(0)->Arg(1)->ArgName("hc");

// The mouse moving as the keyboard benchmark below does, and as the user moves it: mouse
// events into the plot area, through its signals to the handlers and past the keyboard
// crosshair's filter as in the window, between columns 416 and 417 in the rows of curve 2's
// samples there. What a key move is set beside: the same pixels, each from its own event.
void BM_CrosshairMoveAlongCurve(benchmark::State& state) {
    PlotArea area;
    if (!area.shown()) {
        state.SkipWithError("the plot area was never exposed");
        return;
    }
    Surface& pic = area.widget.surface();
    const TracedCurves traced = TracedBy(area.settings, pic.pixelWidth());
    const QPoint p1(416, pic.pixelRowOf(TracedSampleInColumn(pic, traced, 2, 416).value_or(0)));
    const QPoint p2(417, pic.pixelRowOf(TracedSampleInColumn(pic, traced, 2, 417).value_or(0)));
    KeyboardCrosshair keys(area.cross);
    area.widget.installEventFilter(&keys);
    auto send = [&area](QEvent::Type type, QPoint p, Qt::MouseButton button,
                        Qt::MouseButtons held) {
        const QPointF at(p.x() + 2 + 0.5, p.y() + 2 + 0.5); // inside the border
        QMouseEvent e(type, at, area.widget.mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&area.widget, &e);
    };
    send(QEvent::MouseButtonPress, p1, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    area.counter.paints = 0;
    bool second = false;
    for (auto _ : state) {
        second = !second;
        send(QEvent::MouseMove, second ? p2 : p1, Qt::NoButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
    }
    if (area.counter.paints == 0 || area.cross.settings.cursorLastX == NoPosition) {
        state.SkipWithError("the moves were never drawn or repainted");
    }
    state.counters["paints"] =
        benchmark::Counter(double(area.counter.paints), benchmark::Counter::kAvgIterations);
    send(QEvent::MouseButtonRelease, p1, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_CrosshairMoveAlongCurve);

// The same move from the keyboard: a key event into the plot area, through the keyboard
// crosshair to the move handler, and the repaint; with heard:1 a screen reader listens, and
// the spoken text is formed and emitted as well.
// Right and Left in turn between columns 416 and 417 while curve 2 is followed, so both
// lines move on every key and the curves' samples in the new column are looked up each
// time. The readouts keep their widths (2.458 and 2.464, 7.344 and 7.386), so no label is
// resized.
void BM_CrosshairKeyMove(benchmark::State& state) {
    const bool heard = state.range(0) != 0;
    PlotArea area;
    if (!area.shown()) {
        state.SkipWithError("the plot area was never exposed");
        return;
    }
    KeyboardCrosshair keys(area.cross);
    keys.setTracedCurves(TracedBy(area.settings, area.widget.surface().pixelWidth()));
    area.widget.installEventFilter(&keys);
    keys.setSpokenWhen([heard] { return heard; });
    std::int64_t spoken = 0;
    QObject::connect(&keys, &KeyboardCrosshair::spokenReadoutChanged,
                     [&spoken](const QString& text) { spoken += text.size(); });
    auto press = [&](Qt::Key key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&area.widget, &e);
    };
    press(Qt::Key_Right); // shows the crosshair
    press(Qt::Key_2);     // onto curve 2, followed from here on
    for (int i = 0; i < 7; ++i) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&area.widget, &e);
    }
    for (int i = 0; i < 8; ++i) {
        press(Qt::Key_Right); // to column 338 + 70 + 8 = 416
    }
    QCoreApplication::sendPostedEvents();
    area.counter.paints = 0;
    bool second = false;
    for (auto _ : state) {
        second = !second;
        press(second ? Qt::Key_Right : Qt::Key_Left);
        QCoreApplication::sendPostedEvents();
    }
    if (area.counter.paints == 0 || (spoken != 0) != heard || keys.followedCurve() != 2 ||
        keys.position().x() < 416 || keys.position().x() > 417) {
        state.SkipWithError("the key moves were not repainted, spoken or on curve 2");
    }
    state.counters["paints"] =
        benchmark::Counter(double(area.counter.paints), benchmark::Counter::kAvgIterations);
    keys.release();
}
BENCHMARK(BM_CrosshairKeyMove)->ArgName("heard")->Arg(0)->Arg(1);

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
