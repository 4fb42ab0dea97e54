#include "placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace telvaro {

namespace {

constexpr float PlacedWidth = 12000;
constexpr float PlacedHeight = 8520;
constexpr float OnePixel = 15; // twips at the standard resolution

// Round to the nearest 32-bit integer, ties to even, then halve toward zero.
std::int32_t halfOfDifference(float a, float b) {
    // Screens are far smaller than this; the clamp only keeps the conversion defined.
    const double rounded = std::clamp<double>(std::nearbyint(a - b), -2e9, 2e9);
    return static_cast<std::int32_t>(rounded) / 2;
}

} // namespace

WindowPlacement PlaceWindow(float screenWidth, float screenHeight, float windowWidth,
                            float windowHeight) {
    if (!(screenWidth > 12000)) {
        return {0, 0, PlacedWidth, PlacedHeight};
    }
    const std::int32_t top = halfOfDifference(screenHeight, windowHeight);
    const std::int32_t left = halfOfDifference(screenWidth, windowWidth);
    return {static_cast<float>(left), static_cast<float>(top), PlacedWidth, PlacedHeight};
}

OuterSize PlacedOuterSize(float clientWidth, float clientHeight, float frameWidth,
                          float frameHeight, float screenWidth, float screenHeight) {
    const OuterSize wanted{std::max(PlacedWidth, clientWidth + frameWidth),
                           std::max(PlacedHeight, clientHeight + frameHeight)};
    if (wanted.width >= screenWidth && wanted.height >= screenHeight) {
        return {screenWidth, screenHeight - OnePixel};
    }
    return wanted;
}

} // namespace telvaro
