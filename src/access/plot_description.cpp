// The plot area's accessible description, from the settings and the scale a plot left.
#include "plot_description.h"

#include "annotate/axis_labels.h"
#include "annotate/label_text.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <map>

namespace telvaro {

namespace {

// The curves' colours by the names a user would give them; any other colour by its
// hexadecimal RGB triple, which at least tells two colours apart.
QString ColourName(Colour c) {
    // The cases compare the whole value, while the default looks only at its low 24 bits, so a
    // colour with higher bits set is told by its digits.
    switch (c) {
    case Rgb(255, 0, 0):
        return QStringLiteral("red");
    case Rgb(0, 0, 255):
        return QStringLiteral("blue");
    case Rgb(0, 192, 192):
        return QStringLiteral("teal");
    default:
        // Padded to six digits, so leading zeros stay: 0x00ab12 becomes "#00AB12".
        return QStringLiteral("#%1").arg(c & 0xffffffu, 6, 16, QLatin1Char('0')).toUpper();
    }
}

} // namespace

QString DiagramDescription(const PlotSettings& settings, const Surface& picDiagram) {
    QStringList curves;
    // The index is the number the user hears, so counting starts at 1 and slot 0 is not read.
    for (int k = 1; k <= 3; ++k) {
        if (settings.curveShown[k] != 0) {
            curves << QStringLiteral("%1 %2").arg(k).arg(ColourName(settings.curveColour[k]));
        }
    }
    // Label 0 sits on the left or top edge, so with five grid positions the last label is number
    // 4. Both counts must be above 1, because the label step divides by the count less one.
    const std::int32_t lastX = settings.gridCountX - 1;
    const std::int32_t lastY = settings.gridCountY - 1;
    // The y labels count downward from the top, so the bottom one, lastY, comes first to read from
    // low to high. One arg call fills all five markers in a single pass, so no inserted text is
    // searched for markers.
    return QStringLiteral("%1; x %2 to %3; y %4 to %5")
        .arg(curves.isEmpty() ? QStringLiteral("No curves")
                              : QStringLiteral("Curves ") + curves.join(QStringLiteral(", ")),
             AxisLabelText(XAxisLabelValue(picDiagram, settings, 0)),
             AxisLabelText(XAxisLabelValue(picDiagram, settings, lastX)),
             AxisLabelText(YAxisLabelValue(picDiagram, settings, lastY)),
             AxisLabelText(YAxisLabelValue(picDiagram, settings, 0)));
}

QString EmptyGridDescription() {
    return QStringLiteral("The diagram is empty, nothing is plotted");
}

QString ChartName(const QString& yTitle, const QString& xTitle) {
    return yTitle + QStringLiteral(" against ") + xTitle;
}

namespace {

// A number as the crosshair's readout says it: the 32-bit sample to three decimals at most,
// the user's separator, no trailing zeros and no separator without a decimal after it.
QString said(double v) {
    // This is the default locale; it supplies only the separator, after the trimming below is done
    // with a plain point.
    const QLocale locale;
    QString s = QString::number(double(float(v)), 'f', 3);
    // The three decimals guarantee a point that stops this loop: "100.000" shrinks to "100." and
    // then to "100", never to "1".
    while (s.endsWith(u'0')) {
        s.chop(1);
    }
    if (s.endsWith(u'.')) {
        s.chop(1);
    }
    // A small negative value can round to nothing: -0.0004 is formatted as "-0.000" and trimmed to
    // "-0".
    if (s == QLatin1String("-0")) {
        s = QStringLiteral("0");
    }
    s.replace(u'.', locale.decimalPoint());
    return s;
}

// "a", "a and b", "a, b and c".
QString listed(const QStringList& items) {
    // Handles the empty list too, for which back() below would not be valid.
    if (items.size() < 2) {
        return items.join(QString());
    }
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.back();
}

constexpr int CrossingsTold = 5; // per pair; the rest are counted

} // namespace

// Goes over the curves first and the pairs second. The columns must be in ascending order and
// reach at least as far as each crossing's column, because the search below uses the row it finds
// without checking for the end.
QString DiagramSummary(const TracedCurves& traced, const TracedFeatures& features) {
    QStringList sentences;
    for (int k = 1; k <= 3; ++k) {
        if (!traced.traced[std::size_t(k)]) {
            continue;
        }
        const TracedColumn* low = nullptr;
        const TracedColumn* high = nullptr;
        for (const TracedColumn& c : features.columns) {
            // A column may hold no sample of this curve; such a column takes no part in the
            // comparison.
            const std::optional<double>& v = c.value[std::size_t(k)];
            if (!v) {
                continue;
            }
            // The first of equal samples: where the curve gets there.
            if (!low || float(*v) < float(*low->value[std::size_t(k)])) {
                low = &c;
            }
            // Compared in single precision, as said() prints, so doubles that differ only beyond
            // that count as equal.
            if (!high || float(*v) > float(*high->value[std::size_t(k)])) {
                high = &c;
            }
        }
        // The first sample sets both low and high, so testing one is enough.
        if (!low) {
            continue;
        }
        sentences << QStringLiteral("Curve %1 is lowest at %2 MHz, at %3 dB")
                         .arg(k)
                         .arg(said(low->x), said(*low->value[std::size_t(k)]));
        sentences << QStringLiteral("It is highest at %1 MHz, at %2 dB")
                         .arg(said(high->x), said(*high->value[std::size_t(k)]));
    }
    for (int a = 1; a <= 3; ++a) {
        for (int b = a + 1; b <= 3; ++b) {
            if (!traced.traced[std::size_t(a)] || !traced.traced[std::size_t(b)]) {
                continue;
            }
            QStringList at;
            int count = 0;
            for (const Crossing& c : features.crossings) {
                // Matches only crossings stored with the smaller curve number as a.
                if (c.a != a || c.b != b) {
                    continue;
                }
                // The count goes on past the limit: with eight crossings, five are listed and
                // count ends at 8, which leaves "3 more times".
                if (count++ < CrossingsTold) {
                    // A crossing carries its pixel column; its x in the diagram's units comes from
                    // the row of that column.
                    const auto row = std::lower_bound(
                        features.columns.begin(), features.columns.end(), c.column,
                        [](const TracedColumn& r, int column) { return r.column < column; });
                    at << said(row->x);
                }
            }
            if (count == 0) {
                sentences << QStringLiteral("Curves %1 and %2 do not cross").arg(a).arg(b);
                continue;
            }
            QString s =
                QStringLiteral("Curves %1 and %2 cross at %3 MHz").arg(a).arg(b).arg(listed(at));
            if (count > CrossingsTold) {
                const int more = count - CrossingsTold;
                s += more == 1 ? QStringLiteral(", and once more")
                               : QStringLiteral(", and %1 more times").arg(more);
            }
            sentences << s;
        }
    }
    // No full stop follows the last sentence, and the text is empty when no curve is traced.
    return sentences.join(QStringLiteral(". "));
}

// Expects a description without a final full stop, since the added text begins with one.
QString WithCrosshairKeys(const QString& description) {
    return description +
           QStringLiteral(". Arrow keys move a crosshair, Home, End, Page Up and Page Down take it "
                          "to the edges, 1, 2 and 3 put it on a curve, and Escape hides it.") +
           QStringLiteral(" Space plays the curve as a tone, high for high values, from the "
                          "crosshair to the right edge, and any key stops it.") +
           QStringLiteral(" Right and left bracket go to the next and the previous peak or "
                          "valley, period and comma to the next and the previous crossing, G "
                          "and Shift+G to the next and the previous grid line. T opens a table "
                          "of the values.");
}

} // namespace telvaro
