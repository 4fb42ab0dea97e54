// How the auto-scaling and the curve tracing place their samples; both must see
// exactly the same x values.
#pragma once

#include <cstdint>

namespace telvaro {

// The distance between samples, rounded to single precision as the tracing has always done.
inline float SampleStep(double xMin, double xMax, std::int32_t n) {
    return static_cast<float>((xMax - xMin) / n);
}

// Sample i: the single-precision step widened, times i, plus xMin, in double precision.
inline double SampleX(float step, std::int32_t i, double xMin) {
    return static_cast<double>(step) * i + xMin;
}

} // namespace telvaro
