// Each value is formed as (P x E) + T with every operation rounded on its own; the
// worked figures to ten digits depend on that order.
#include "curves.h"

#include <cmath>

namespace telvaro {

double Curve1(double x) {
    const double e = std::exp(x * 0.002);
    const double p = std::pow(x, 2.0);
    return p * e + std::cos(x * 6);
}

double Curve2(double x) {
    const double e = std::exp(x * 0.002);
    const double p = std::pow(std::abs(x), 2.2);
    return p * e + std::cos(x + x) * std::sin(x * 1.12);
}

double Curve3(double x) {
    const double e = std::exp(x * 0.002);
    const double p = std::pow(x, 2.0);
    return p * e + std::sin(x * 6);
}

double CurveValue(int k, double x) {
    switch (k) {
    case 1:
        return Curve1(x);
    case 2:
        return Curve2(x);
    default:
        return Curve3(x);
    }
}

} // namespace telvaro
