// Turns a picture drawn as XPM into the form the program loads, at build time:
//   picture_pack <in.xpm> <out.rgba>   "GPXP", width, height and opacity (1 when every pixel is opaque),
//                                      then one word a pixel, 0xAARRGGBB premultiplied; all words 32-bit
//                                      little-endian, the layout of Qt's own 32-bit pixels on most machines
//   picture_pack <in.xpm> <out.png>    a PNG, for the desktop's icon theme
//   picture_pack --ico <out.ico> <in.xpm>...
//                                      a Windows icon holding each picture as one size (as PNG, which
//                                      Windows reads at every size), for the program file on Windows
// The pictures are kept as XPM text, which reads well in a diff; the program takes them as plain pixels,
// with nothing to parse and no image format to look up, so start-up stays short.
#include <QBuffer>
#include <QFile>
#include <QImage>

#include <cstdio>

namespace {

void putWord(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFFu));
}

void putHalf(QByteArray& out, quint16 value)
{
    out.append(static_cast<char>(value & 0xFFu));
    out.append(static_cast<char>(value >> 8));
}

// The icon file: a header, one entry a size (a side of 256 is written as 0), then the PNG of each size.
bool writeIcon(const QString& target, const QStringList& sources)
{
    QList<QByteArray> pngs;
    QList<QSize> sizes;
    for (const QString& source : sources) {
        const QImage picture(source);
        if (picture.isNull() || picture.width() > 256 || picture.height() > 256)
            return false;
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !picture.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
            return false;
        pngs << png;
        sizes << picture.size();
    }
    QByteArray out;
    putHalf(out, 0);  // reserved
    putHalf(out, 1);  // an icon, not a cursor
    putHalf(out, static_cast<quint16>(pngs.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(pngs.size());
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        out.append(static_cast<char>(sizes[i].width() & 0xFF));
        out.append(static_cast<char>(sizes[i].height() & 0xFF));
        out.append('\0');  // no palette
        out.append('\0');  // reserved
        putHalf(out, 1);    // colour planes
        putHalf(out, 32);   // bits a pixel
        putWord(out, static_cast<quint32>(pngs[i].size()));
        putWord(out, offset);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        out.append(png);
    QFile file(target);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--ico") {
        QStringList sources;
        for (int i = 3; i < argc; ++i)
            sources << QString::fromLocal8Bit(argv[i]);
        if (!writeIcon(QString::fromLocal8Bit(argv[2]), sources)) {
            std::fprintf(stderr, "picture_pack: cannot make the icon %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_pack <in.xpm> <out.rgba|out.png>\n       picture_pack --ico <out.ico> <in.xpm>...\n");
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
