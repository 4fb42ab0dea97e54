// Two-decimal label texts, rounded on the value's exact binary expansion.
#include "label_text.h"

#include <QLocale>

#include <cmath>
#include <cstdint>

namespace telvaro {

namespace {

// value x 100 to a whole number. A half goes away from zero, judged on the exact product:
// 0.125 gives 13 hundredths, while 1.005 (held as 1.00499...) gives 100.
double RoundedHundredths(double value) {
    const double product = value * 100;
    const double lost = std::fma(value, 100.0, -product); // what the multiplication rounded off
    const double rounded = std::round(product);
    const bool lookedLikeAHalf = std::abs(product - std::trunc(product)) == 0.5;
    if (lookedLikeAHalf && lost != 0 && std::signbit(lost) != std::signbit(product)) {
        return std::trunc(product); // the exact product lies short of the half
    }
    return rounded;
}

} // namespace

QString AxisLabelText(double value) {
    const QString point = QLocale().decimalPoint();
    const double hundredths = RoundedHundredths(value);
    if (!(std::abs(hundredths) < 9.0e18)) {
        // Far beyond any diagram (or not a number): such doubles have no fraction to round.
        return QString::number(value, 'f', 2).replace(QLatin1Char('.'), point);
    }
    const auto magnitude = static_cast<std::uint64_t>(std::abs(hundredths));
    // A value that rounds to zero is shown without a minus sign.
    QString text = hundredths < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 100);
    text += point;
    text += QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace telvaro
