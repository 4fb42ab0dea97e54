// Formats crosshair positions for the two readout labels.
#include "readout_format.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace telvaro {

namespace {

// Enough fixed decimals that the fourth one is the exact binary value's own: no double
// comes within 1e-23 of a four-decimal boundary it does not sit on, so rounding at the
// 40th decimal cannot carry into it.
constexpr int ExactDecimals = 40;

} // namespace

QString FormatReadout(double value) {
    if (!std::isfinite(value)) {
        return QLocale().toString(value);
    }
    // The largest double has 309 integer digits.
    char buf[320 + ExactDecimals];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                         std::chars_format::fixed, ExactDecimals);
    if (ec != std::errc()) {
        return QLocale().toString(value);
    }
    const std::string text(buf, end);
    const std::size_t point = text.find('.');
    // The integer digits and the first three decimals, as one run of digits to round.
    std::string digits = text.substr(0, point) + text.substr(point + 1, 3);
    const std::size_t decimals = 3;
    // With the exact digits at hand, "a half or more" is simply a fourth decimal of 5 or more.
    if (text[point + 4] >= '5') {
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
    std::string whole = digits.substr(0, digits.size() - decimals);
    std::string fraction = digits.substr(digits.size() - decimals);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    const bool roundsToZero = fraction.empty() && whole.find_first_not_of('0') == std::string::npos;

    QString out;
    if (value < 0 && !roundsToZero) {
        out += QLatin1Char('-');
    }
    out += QString::fromLatin1(whole.data(), qsizetype(whole.size()));
    out += QLocale().decimalPoint();
    out += QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    return out;
}

} // namespace telvaro
