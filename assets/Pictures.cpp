#include "assets/Pictures.h"

#include <QImage>

namespace assets {

QPixmap picture(const QString& name) {
    return QPixmap(QStringLiteral(":/pictures/%1.xpm").arg(name));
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
    const QPixmap pair = transparentByBottomLeft(picture(name));
    if (pair.isNull()) {
        return QIcon();
    }
    const int side = pair.height();
    QIcon icon;
    icon.addPixmap(pair.copy(0, 0, side, side), QIcon::Normal);
    icon.addPixmap(pair.copy(side, 0, pair.width() - side, side), QIcon::Disabled);
    return icon;
}

}  // namespace assets
