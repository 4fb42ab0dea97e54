// Build-time tool: writes the window icon as the PNG files that the desktop shows, at
// its own 32 x 32 and enlarged by whole factors for launchers that want bigger icons.
#include "pictures/pictures.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: make_icon OUTPUT.png [SIZE]   (SIZE a multiple of 32, 32 if left out)\n",
                   stderr);
        return 2;
    }
    const QImage icon = telvaro::AtomIcon();
    const int size = argc == 3 ? std::atoi(argv[2]) : icon.width();
    if (size <= 0 || size % icon.width() != 0) {
        std::fprintf(stderr, "make_icon: %s is not a whole multiple of %d\n", argv[2],
                     icon.width());
        return 2;
    }
    // The drawing is pixel art: enlarged by a whole factor with nearest neighbour, each
    // pixel becomes a square block and the icon stays as sharp as at its own size,
    // where a desktop scaling the small one itself would blur it.
    const QImage out = size == icon.width()
                           ? icon
                           : icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!out.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
