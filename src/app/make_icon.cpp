// Build-time tool: writes the window icon as the PNG file that the desktop shows.
#include "app/pictures.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_icon OUTPUT.png\n", stderr);
        return 2;
    }
    if (!telvaro::AtomIcon().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
