// Build-time tool: writes the window's two pictures, drawn by pictures.cpp, as the pixels
// of a C++ source, so that the program shows them without drawing them at every start.
#include "pictures/pictures.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

void writePixels(QTextStream& out, const char* name, const QImage& picture) {
    // The drawings are indexed, one byte a pixel. As ARGB32 a row is exactly width * 4 bytes with
    // no padding, so the rows can run on in one array: 43 x 32 gives 5504 bytes.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    // QImage wants its pixel data 32-bit aligned, which a plain uchar array does not promise.
    out << "alignas(4) const uchar " << name << "[" << argb.width() * argb.height() * 4 << "] = {";
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const uchar*>(argb.constScanLine(y));
        out << "\n   ";
        for (int i = 0; i < argb.width() * 4; ++i) {
            // A uchar reaches the stream as an int and is written as a decimal number; a char
            // would come out as a character.
            out << " " << line[i] << ",";
        }
    }
    out << "\n};\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_pictures OUTPUT.cpp\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    QTextStream out(&file);
    const QImage icon = telvaro::AtomIcon(), thumbnail = telvaro::ResponseThumbnail();
    out << "// Made by make_pictures from the drawing in pictures.cpp; it is remade with it.\n"
           "#include \"pictures/stored_pictures.h\"\n\n"
           "namespace telvaro {\n\nnamespace {\n\n";
    writePixels(out, "atom", icon);
    writePixels(out, "thumbnail", thumbnail);
    // The array names here must match those passed to writePixels, and width * 4 is the row length
    // it wrote, 172 for the thumbnail.
    out << "\n} // namespace\n\n"
        << "QImage StoredAtomIcon() {\n    return QImage(atom, " << icon.width() << ", "
        << icon.height() << ", " << icon.width() * 4 << ", QImage::Format_ARGB32);\n}\n\n"
        << "QImage StoredResponseThumbnail() {\n    return QImage(thumbnail, " << thumbnail.width()
        << ", " << thumbnail.height() << ", " << thumbnail.width() * 4
        << ", QImage::Format_ARGB32);\n}\n\n} // namespace telvaro\n";
    // The stream buffers its text, so a failed write may show in file.error() only after this.
    out.flush();
    return file.error() == QFileDevice::NoError ? 0 : 1;
}
