// Formats crosshair positions for the two readout labels and for the spoken readout.
#include "readout_format.h"

#include "plot/number_pattern.h"

#include <QLocale>

namespace telvaro {

QString FormatReadout(double value) {
    return FormatByPattern(value, 3, TrailingZeros::Drop, MinusSign::OnNegativeValue);
}

QString FormatSpokenReadout(double value) {
    QString text = FormatReadout(value);
    // The pattern always puts a digit before the separator, so a text that ends in it is
    // a whole number.
    const QString separator = QLocale().decimalPoint();
    if (text.endsWith(separator)) {
        text.chop(separator.size());
    }
    return text;
}

} // namespace telvaro
