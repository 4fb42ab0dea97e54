#include "number_pattern.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace telvaro {

namespace {

// Enough fixed decimals that the digit after the last one kept is the exact binary value's
// own: no double comes close enough to a rounding boundary it does not sit on for
// rounding at the 40th decimal to carry into it.
constexpr int ExactDecimals = 40;

} // namespace

QString FormatByPattern(double value, int decimals, TrailingZeros zeros, MinusSign minus) {
    if (!std::isfinite(value) || decimals < 0 || decimals >= ExactDecimals) {
        return QLocale().toString(value);
    }
    char text[320 + ExactDecimals]; // the largest double has 309 integer digits
    const auto [end, ec] = std::to_chars(text, text + sizeof text, std::fabs(value),
                                         std::chars_format::fixed, ExactDecimals);
    if (ec != std::errc()) {
        return QLocale().toString(value);
    }
    char* const point = std::find(text, end, '.');
    const auto kept = std::ptrdiff_t(decimals);
    // The integer digits and the decimals kept, as one run of digits to round, after a
    // '0' that a carry out of the first digit turns into a '1'.
    char digits[1 + sizeof text];
    char* last = std::copy(text, point, digits + 1);
    last = std::copy(point + 1, point + 1 + kept, last);
    digits[0] = '0';
    // With the exact digits at hand, "a half or more" is simply a next digit of 5 or more.
    if (point[1 + kept] >= '5') {
        char* d = last;
        while (*(d - 1) == '9') {
            *--d = '0';
        }
        ++*(d - 1);
    }
    char* const first = digits[0] == '0' ? digits + 1 : digits;
    char* const fractionStart = last - kept;
    char* fractionEnd = last;
    const bool roundsToZero = std::all_of(first, last, [](char c) { return c == '0'; });
    if (zeros == TrailingZeros::Drop) {
        while (fractionEnd != fractionStart && *(fractionEnd - 1) == '0') {
            --fractionEnd;
        }
    }

    const QString separator = QLocale().decimalPoint();
    QString out;
    out.reserve(1 + (fractionEnd - first) + separator.size());
    if (value < 0 && (minus == MinusSign::OnNegativeValue || !roundsToZero)) {
        out += QLatin1Char('-');
    }
    out += QLatin1StringView(first, fractionStart - first);
    out += separator;
    out += QLatin1StringView(fractionStart, fractionEnd - fractionStart);
    return out;
}

} // namespace telvaro
