// Loading the built-in pictures once, and making glyph pairs and transparent pictures from them.
#include "assets/Pictures.h"

#include <QCoreApplication>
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

}  // namespace

QPixmap picture(const QString& name) {
    Made* cache = made();
    if (cache) {
        const auto found = cache->pictures.constFind(name);
        if (found != cache->pictures.constEnd())
            return *found;
    }
    QPixmap pixmap(QStringLiteral(":/pictures/%1.xpm").arg(name));
    if (cache && !pixmap.isNull())
        cache->pictures.insert(name, pixmap);
    return pixmap;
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
    Made* cache = made();
    if (cache) {
        const auto found = cache->glyphs.constFind(name);
        if (found != cache->glyphs.constEnd())
            return *found;
    }
    const QPixmap pair = transparentByBottomLeft(picture(name));
    if (pair.isNull()) {
        return QIcon();
    }
    const int side = pair.height();
    QIcon icon;
    icon.addPixmap(pair.copy(0, 0, side, side), QIcon::Normal);
    icon.addPixmap(pair.copy(side, 0, pair.width() - side, side), QIcon::Disabled);
    if (cache)
        cache->glyphs.insert(name, icon);
    return icon;
}

}  // namespace assets
