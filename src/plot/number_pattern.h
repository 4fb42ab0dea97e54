// Number formatting by pattern, shared by the axis labels ("0.00") and the crosshair
// readout ("0.###").
#pragma once

#include <QString>

namespace telvaro {

// value rounded to `decimals` places, a half going away from zero as judged on the
// double's exact binary value; at least one integer digit, no thousands grouping, and the
// default QLocale's decimal separator (shown even with no decimal after it). Trailing
// zeros of the decimals are kept ("0.00") or dropped ("0.###").
enum class TrailingZeros { Keep, Drop };
// Where a leading '-' goes: on every negative value, even one that rounds to zero ("-0."),
// or only where the rounded figure is not zero (no "-0.00").
enum class MinusSign { OnNegativeValue, OnNonZeroResult };
QString FormatByPattern(double value, int decimals, TrailingZeros zeros, MinusSign minus);

} // namespace telvaro
