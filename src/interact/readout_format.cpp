// Formats crosshair positions for the two readout labels.
#include "readout_format.h"

#include "plot/number_pattern.h"

namespace telvaro {

QString FormatReadout(double value) {
    return FormatByPattern(value, 3, TrailingZeros::Drop, MinusSign::OnNegativeValue);
}

} // namespace telvaro
