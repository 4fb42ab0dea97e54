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

// The last sample index the tracing draws of curve k: curve 1 reaches the right edge
// (sample n), curves 2 and 3 stop one sample short of it.
inline std::int32_t LastSample(int k, std::int32_t n) {
    return k == 1 ? n : n - 1;
}

} // namespace telvaro
