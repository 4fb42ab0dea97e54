// The plot area's mouse, wired to the crosshair handlers: its three signals carry the
// handlers' own arguments.
#pragma once

#include "interact/crosshair.h"
#include "surface/surface_widget.h"

namespace telvaro {

// Both objects are held by reference. The connections end with picDiagram, which is also their
// context object, but nothing here ends them when the crosshair goes, so it must outlive the last
// mouse signal. Call this once per pair: a second call would run each handler twice per event.
inline void WireMouseToCrosshair(SurfaceWidget& picDiagram, Crosshair& crosshair) {
    QObject::connect(&picDiagram, &SurfaceWidget::mouseDown, &picDiagram,
                     [&crosshair](std::int16_t b, std::int16_t s, float x, float y) {
                         picDiagram_MouseDown(crosshair, b, s, x, y);
                     });
    QObject::connect(&picDiagram, &SurfaceWidget::mouseMove, &picDiagram,
                     [&crosshair](std::int16_t b, std::int16_t s, float x, float y) {
                         picDiagram_MouseMove(crosshair, b, s, x, y);
                     });
    QObject::connect(&picDiagram, &SurfaceWidget::mouseUp, &picDiagram,
                     [&crosshair](std::int16_t b, std::int16_t s, float x, float y) {
                         picDiagram_MouseUp(crosshair, b, s, x, y);
                     });
}

} // namespace telvaro
