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

// One iteration is one copy, and a run is a thousand of them: the time is a copy's, and
// rss_growth_KiB is what the thousand added to the resident memory once a hundred copies
// before them had settled what is made once (the clipboard, caches).
void BM_CopyThousandTimes(benchmark::State& state) {
    frmMain w;
    w.Load();
    w.show();
    static_cast<QPushButton*>(w.control(QStringLiteral("cmdPlot")))->click();
    w.control(QStringLiteral("picDiagram"))->setFocus(Qt::TabFocusReason);
    w.keyboardCrosshair()->key(CrosshairKey::Right);
    QCoreApplication::processEvents();
    auto copy = [&] {
        w.plotCopy()->copyBoth();
        benchmark::DoNotOptimize(takeBoth());
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 100; ++i) {
        copy();
    }
    const double settled = residentKiB();
    for (auto _ : state) {
        copy();
    }
    state.counters["rss_growth_KiB"] = residentKiB() - settled;
}
BENCHMARK(BM_CopyThousandTimes)->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace
