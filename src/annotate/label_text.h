// How an axis value becomes the text of its label.
#pragma once

#include <QString>

namespace telvaro {

// The value by the pattern "0.00": the whole integer part (at least one digit, no
// thousands grouping), the decimal separator of the default QLocale, two decimals, and
// a leading '-' for a value that is negative after rounding.
QString AxisLabelText(double value);

} // namespace telvaro
