// Number formatting by pattern, shared by the axis labels ("0.00") and the crosshair
// readout ("0.###").
#pragma once

#include <QString>

namespace telvaro {

// value rounded to `decimals` places, a half going away from zero as judged on the
// double's exact binary value; at least one integer digit, no thousands grouping, the
// default QLocale's decimal separator (shown even with no decimal after it), and a
// leading '-' only on a value that does not round to zero. Trailing zeros of the
// decimals are kept ("0.00") or dropped ("0.###").
enum class TrailingZeros { Keep, Drop };
QString FormatByPattern(double value, int decimals, TrailingZeros zeros);

} // namespace telvaro
