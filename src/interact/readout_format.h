// The crosshair readout's number format: the "0.###" pattern with the user's decimal
// separator, and the same number as a screen reader should say it.
#pragma once

#include <QString>

namespace telvaro {

// Rounds to three decimals, a half away from zero, and shows at least one integer digit,
// no trailing zeros, the separator even when no decimal remains ("2."), no thousands
// separator, and a leading minus on every negative value, also one that rounds to zero
// ("-0.").
QString FormatReadout(double value);

// FormatReadout's text without a separator that has no decimal after it ("2", "-0"): a
// listener hears "2 point" as a number that was cut off. Everything else is the same.
QString FormatSpokenReadout(double value);

} // namespace telvaro
