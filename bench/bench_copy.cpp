// Copying out of the plot area a thousand times in a row, the keyboard crosshair shown: each
// copy replaces the last on the clipboard, so what the program holds must not grow.
#include "app/main_window.h"
#include "app/plot_copy.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace telvaro;

namespace {

// The resident set of this process, in KiB.
double residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024 : 0;
}

// What a program pasting both forms takes: the picture's pixels and the text.
std::int64_t takeBoth() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    return picture.sizeInBytes() + data->text().size();
}

void BM_CopyThousandTimes(benchmark::State& state) {
    frmMain w;
    w.Load();
    w.show();
    static_cast<QPushButton*>(w.control(QStringLiteral("cmdPlot")))->click();
    w.control(QStringLiteral("picDiagram"))->setFocus(Qt::TabFocusReason);
    w.keyboardCrosshair()->key(CrosshairKey::Right);
    QCoreApplication::processEvents();
    constexpr int Copies = 1000;
    double growth = 0;
    for (auto _ : state) {
        // The first hundred settle what is made once (the clipboard, caches); the growth
        // is what the other nine hundred add.
        double settled = 0;
        for (int i = 0; i < Copies; ++i) {
            w.plotCopy()->copyBoth();
            benchmark::DoNotOptimize(takeBoth());
            QCoreApplication::processEvents();
            if (i == 99) {
                settled = residentKiB();
            }
        }
        growth = residentKiB() - settled;
    }
    state.counters["copies"] = Copies;
    state.counters["rss_growth_KiB"] = growth;
    state.counters["per_copy"] =
        benchmark::Counter(double(Copies) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CopyThousandTimes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
