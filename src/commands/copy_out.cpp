// The picture and the values a copy takes: the screen image without what lies over it, and
// the tracing's own samples by the tracing's own rule.
#include "copy_out.h"

#include "plot/curves.h"
#include "plot/sampling.h"
#include "surface/raster_rules.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace telvaro {

QImage PlotPicture(Surface& picDiagram, const std::function<void()>& toggleDrawnOver) {
    QImage picture;
    {
        // The pixels go and come back in one turn of the event loop: the screen is told of
        // them once, after both, and shows what it showed.
        const ChangeBatch batch(picDiagram);
        if (toggleDrawnOver) {
            toggleDrawnOver();
        }
        picture = picDiagram.screen(); // shared until the surface draws again
        if (toggleDrawnOver) {
            toggleDrawnOver();
        }
    }
    const double ratio = picDiagram.deviceGrid().ratio;
    const int dotsPerMeter = int(std::lround(raster::DotsPerMeter * ratio));
    picture.setDevicePixelRatio(ratio);
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);
    return picture;
}

// Ten significant digits: a sample read back within 5e-10 of itself. The C locale's
// digits, minus and exponent, which every spreadsheet reads, with the user's separator.
QString CopyNumber(double v, const QString& separator) {
    QString s = QString::number(v, 'g', 10);
    s.replace(QLatin1Char('.'), separator);
    return s;
}

std::optional<QString> PlotValues(const Surface& picDiagram,
                                  const std::optional<TracedCurves>& traced) {
    if (!traced || traced->n <= 0) {
        return std::nullopt;
    }
    const TracedCurves& t = *traced;
    const QString separator = QLocale().decimalPoint();
    const float step = SampleStep(t.xMin, t.xMax, t.n);
    QString text;
    text.reserve(48 * picDiagram.pixelWidth());
    text += u'x';
    for (int k = 1; k <= 3; ++k) {
        if (t.traced[std::size_t(k)]) {
            text += u"\tcurve ";
            text += QChar(u'0' + k);
        }
    }
    text += u'\n';
    for (int column = 0; column < picDiagram.pixelWidth(); ++column) {
        std::array<std::optional<std::int32_t>, 4> sample{};
        std::optional<std::int32_t> first;
        for (int k = 1; k <= 3; ++k) {
            sample[std::size_t(k)] = TracedSampleIndexInColumn(picDiagram, t, k, column);
            if (!first) {
                first = sample[std::size_t(k)];
            }
        }
        if (!first) {
            continue; // no sample of any curve was drawn in this column
        }
        // The curves share their sample positions; only where one stops short of the
        // right edge does a column hold a sample of one curve and none of another.
        text += CopyNumber(SampleX(step, *first, t.xMin), separator);
        for (int k = 1; k <= 3; ++k) {
            if (!t.traced[std::size_t(k)]) {
                continue;
            }
            text += u'\t';
            if (const std::optional<std::int32_t> i = sample[std::size_t(k)]) {
                text += CopyNumber(CurveValue(k, SampleX(step, *i, t.xMin)), separator);
            }
        }
        text += u'\n';
    }
    return text;
}

} // namespace telvaro
