// Turns a picture drawn as XPM into the form the program loads, at build time:
//   picture_pack <in.xpm> <out.rgba>   "GPXR", width and height (32-bit little-endian), then RGBA bytes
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
        const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
        QByteArray out("GPXR");
        putWord(out, static_cast<quint32>(rgba.width()));
        putWord(out, static_cast<quint32>(rgba.height()));
        for (int y = 0; y < rgba.height(); ++y)
            out.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
        QFile file(target);
        written = file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
    }
    if (!written) {
        std::fprintf(stderr, "picture_pack: cannot turn %s into %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
