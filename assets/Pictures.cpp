// Loading the built-in pictures once, and making glyph pairs, transparent pictures and the program's icon from them.
#include "assets/Pictures.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QResource>

#include <cstring>

namespace assets {

namespace {

// Pictures and icons already made, kept until the application ends (screens are made again and again,
// and a reused icon also reuses the pixmaps Qt has drawn from it).
struct Made : QObject {
    QHash<QString, QPixmap> pictures;
    QHash<QString, QIcon> glyphs;
    QIcon programIcon;
};

Made* made()
{
    static QPointer<Made> cache;
    if (!cache && QCoreApplication::instance()) {
        cache = new Made;
        cache->setParent(QCoreApplication::instance());
    }
    return cache;
}

// A packed picture from the resources; null when there is none or it is damaged. The resources are
// stored uncompressed and the pixels are packed in Qt's own layout, so on a little-endian machine they
// are used where the program holds them: no copy and no conversion before the pixmap is made.
QImage unpack(const QString& name)
{
    // "GPXP", width, height, opacity, then width * height pixels 0xAARRGGBB premultiplied, every word
    // 32-bit little-endian.
    const QResource resource(QStringLiteral(":/pictures/%1.rgba").arg(name));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    const uchar* data = resource.data();
    const qint64 size = resource.size();
    auto word = [data](qint64 at) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | data[at + i];
        return value;
    };
    if (!data || size < 16 || std::memcmp(data, "GPXP", 4) != 0)
        return {};
    const quint32 width = word(4), height = word(8);
    if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
        size != 16 + static_cast<qint64>(width) * height * 4)
        return {};
    const QImage::Format format = word(12) == 1 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        return QImage(data + 16, w, h, static_cast<qsizetype>(w) * 4, format);
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = word(16 + (static_cast<qint64>(y) * w + x) * 4);
    }
    return image;
}

// The value made for name before, or make() kept for next time (a null value is not kept).
template <class Value, class Make>
Value madeOnce(QHash<QString, Value> Made::*table, const QString& name, Make make)
{
    Made* cache = made();
    if (cache) {
        const auto found = (cache->*table).constFind(name);
        if (found != (cache->*table).constEnd())
            return *found;
    }
    Value value = make();
    if (cache && !value.isNull())
        (cache->*table).insert(name, value);
    return value;
}

}  // namespace

QPixmap picture(const QString& name) {
    return madeOnce(&Made::pictures, name, [&name] {
        const QImage image = unpack(name);
        return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    });
}

QPixmap transparentByBottomLeft(const QPixmap& pixmap) {
    if (pixmap.isNull()) {
        return pixmap;
    }
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return QPixmap::fromImage(image);
}

QIcon glyphPair(const QString& name) {
    return madeOnce(&Made::glyphs, name, [&name] {
        const QPixmap pair = transparentByBottomLeft(picture(name));
        QIcon icon;
        if (pair.isNull())
            return icon;
        const int side = pair.height();
        icon.addPixmap(pair.copy(0, 0, side, side), QIcon::Normal);
        icon.addPixmap(pair.copy(side, 0, pair.width() - side, side), QIcon::Disabled);
        return icon;
    });
}

QIcon programIcon() {
    Made* cache = made();
    if (cache && !cache->programIcon.isNull())
        return cache->programIcon;
    // Each size is kept in the form the window system takes (32-bit ARGB, not premultiplied), so that
    // no window converts its pixels again: on X11 every window gets each size when it is made. An opaque
    // picture is unpacked as RGB32, whose pixels (0xffRRGGBB) are ARGB already.
    QIcon icon;
    for (const int size : {GALLOPIX_ICON_SIZES}) {
        const QImage drawn = unpack(size == 32 ? QStringLiteral("icon") : QStringLiteral("icon_%1").arg(size));
        if (drawn.size() != QSize(size, size))
            continue;
        // The same pixels seen as ARGB read the built-in data in place, which lives as long as the program,
        // where unpack() gives it as it is (little-endian); elsewhere the unpacked picture is a copy of
        // this loop's own, and the icon keeps a copy of it.
        QImage argb = drawn.format() == QImage::Format_RGB32
                          ? QImage(drawn.constBits(), size, size, drawn.bytesPerLine(), QImage::Format_ARGB32)
                          : drawn.convertToFormat(QImage::Format_ARGB32);
        if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
            argb = argb.copy();
        icon.addPixmap(QPixmap::fromImage(argb, Qt::NoFormatConversion));
    }
    if (cache)
        cache->programIcon = icon;
    return icon;
}

}  // namespace assets
