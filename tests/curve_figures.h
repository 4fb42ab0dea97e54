// The three curves and their samples as the tests know them, written out on their own for
// the tests that check copied values against them, never taken from the program.
#pragma once

#include <cmath>

namespace telvaro::test {

// Curve k (1..3) at x: x² e^(0.002x) plus cos 6x, plus cos 2x sin 1.12x with |x|^2.2 for
// curve 2, plus sin 6x.
inline double curveFormula(int k, double x) {
    const double e = std::exp(x * 0.002);
    switch (k) {
    case 1:
        return x * x * e + std::cos(x * 6);
    case 2:
        return std::pow(std::abs(x), 2.2) * e + std::cos(x + x) * std::sin(x * 1.12);
    default:
        return x * x * e + std::sin(x * 6);
    }
}

// Sample i across 677 pixel columns: i times the 32-bit float nearest to 4 / 677.
inline double sampleX677(int i) {
    return double(float(4.0 / 677)) * i;
}

// Whether a number read back from text is the expected one to 1e-9 of it.
inline bool readBackNear(double read, double expected) {
    return std::abs(read - expected) <= 1e-9 * std::abs(expected);
}

} // namespace telvaro::test
