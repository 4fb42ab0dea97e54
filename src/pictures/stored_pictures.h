// The window's two pictures as make_pictures stored them at build time: the same pixels
// as AtomIcon() and ResponseThumbnail() (pictures.h), without the drawing at start-up.
// The images refer to static data and are never written to.
#pragma once

#include <QImage>

namespace telvaro {

QImage StoredAtomIcon();
QImage StoredResponseThumbnail();

} // namespace telvaro
