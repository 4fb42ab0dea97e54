// Two-decimal label texts.
#include "label_text.h"

#include "plot/number_pattern.h"

namespace telvaro {

QString AxisLabelText(double value) {
    return FormatByPattern(value, 2, TrailingZeros::Keep, MinusSign::OnNonZeroResult);
}

} // namespace telvaro
