#include "number_pattern.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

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
    char buf[320 + ExactDecimals]; // the largest double has 309 integer digits
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                         std::chars_format::fixed, ExactDecimals);
    if (ec != std::errc()) {
        return QLocale().toString(value);
    }
    const std::string text(buf, end);
    const std::size_t point = text.find('.');
    // The integer digits and the decimals kept, as one run of digits to round.
    const std::size_t kept = std::size_t(decimals);
    std::string digits = text.substr(0, point) + text.substr(point + 1, kept);
    // With the exact digits at hand, "a half or more" is simply a next digit of 5 or more.
    if (text[point + 1 + kept] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') {
            digits[--i] = '0';
        }
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    const std::string whole = digits.substr(0, digits.size() - kept);
    std::string fraction = digits.substr(digits.size() - kept);
    const bool roundsToZero = digits.find_first_not_of('0') == std::string::npos;
    if (zeros == TrailingZeros::Drop) {
        while (!fraction.empty() && fraction.back() == '0') {
            fraction.pop_back();
        }
    }

    QString out;
    if (value < 0 && (minus == MinusSign::OnNegativeValue || !roundsToZero)) {
        out += QLatin1Char('-');
    }
    out += QString::fromLatin1(whole.data(), qsizetype(whole.size()));
    out += QLocale().decimalPoint();
    out += QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    return out;
}

} // namespace telvaro
