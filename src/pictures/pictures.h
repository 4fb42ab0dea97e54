// The window's two pictures, drawn pixel by pixel by our own code: the atom of the
// window icon and the response-chart thumbnail of Image1.
#pragma once

#include <QImage>

namespace telvaro {

// 32 x 32, fully opaque, in the 16 standard colours: an atom on a light grey ground.
QImage AtomIcon();

// 43 x 32, fully opaque, in five colours: a notch response on a pale yellow chart.
QImage ResponseThumbnail();

} // namespace telvaro
