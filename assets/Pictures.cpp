// Loading the built-in pictures once, and making glyph pairs and transparent pictures from them.
#include "assets/Pictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPointer>

namespace assets {

namespace {

// Pictures and icons already made, kept until the application ends (screens are made again and again,
// and a reused icon also reuses the pixmaps Qt has drawn from it).
struct Made : QObject {
    QHash<QString, QPixmap> pictures;
    QHash<QString, QIcon> glyphs;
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

// A packed picture from the resources; null when there is none or it is damaged.
QImage unpack(const QString& name)
{
    // "GPXR", width, height (32-bit little-endian), then width * height RGBA pixels.
    QFile file(QStringLiteral(":/pictures/%1.rgba").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    auto word = [&data](int at) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<quint8>(data[at + i]);
        return value;
    };
    if (data.size() < 12 || !data.startsWith("GPXR"))
        return {};
    const quint32 width = word(4), height = word(8);
    if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
        static_cast<qint64>(data.size()) != 12 + static_cast<qint64>(width) * height * 4)
        return {};
    const auto* pixels = reinterpret_cast<const uchar*>(data.constData() + 12);
    return QImage(pixels, static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(width) * 4,
                  QImage::Format_RGBA8888)
        .convertToFormat(QImage::Format_ARGB32);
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

}  // namespace assets
