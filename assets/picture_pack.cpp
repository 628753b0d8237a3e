// Turns a picture drawn as XPM into the form the program loads, at build time:
//   picture_pack <in.xpm> <out.rgba>   "GPXP", width, height and opacity (1 when every pixel is opaque),
//                                      then one word a pixel, 0xAARRGGBB premultiplied; all words 32-bit
//                                      little-endian, the layout of Qt's own 32-bit pixels on most machines
//   picture_pack <in.xpm> <out.png>    a PNG, for the desktop's icon theme
// The pictures are kept as XPM text, which reads well in a diff; the program takes them as plain pixels,
// with nothing to parse and no image format to look up, so start-up stays short.
#include <QFile>
#include <QImage>

#include <cstdio>

namespace {

void putWord(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFFu));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_pack <in.xpm> <out.rgba|out.png>\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    bool written = false;
    if (!picture.isNull() && target.endsWith(QStringLiteral(".png"))) {
        written = picture.save(target, "PNG");
    } else if (!picture.isNull()) {
        const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        bool opaque = true;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                opaque = opaque && qAlpha(pixels.pixel(x, y)) == 255;
        QByteArray out("GPXP");
        putWord(out, static_cast<quint32>(pixels.width()));
        putWord(out, static_cast<quint32>(pixels.height()));
        putWord(out, opaque ? 1u : 0u);
        for (int y = 0; y < pixels.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x)
                putWord(out, line[x]);
        }
        QFile file(target);
        written = file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
    }
    if (!written) {
        std::fprintf(stderr, "picture_pack: cannot turn %s into %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
