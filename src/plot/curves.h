// The three built-in demo curves, pure functions of x in double precision.
#pragma once

namespace telvaro {

double Curve1(double x);
double Curve2(double x);
double Curve3(double x);

// Curve k (1, 2 or 3) at x.
double CurveValue(int k, double x);

} // namespace telvaro
