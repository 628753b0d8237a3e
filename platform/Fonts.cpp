// The screens' small sans serif and its stand-ins.
#include "platform/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

namespace platform {

namespace {

const QString kScreenFamily = QStringLiteral("MS Sans Serif");
const QString kBroughtFamily = QStringLiteral("Liberation Sans");

// The family the screens draw in: the face the program brings beside it, where it brings one (on Windows,
// in fonts/), for the screens' texts are measured to fit in that face and a system's own may differ;
// else the classic name, which the desktop's metric-alike stands in for.
QString& screenFamily()
{
    static QString family = kScreenFamily;
    return family;
}

}  // namespace

QFont screenFont(int pixelSize, bool bold)
{
    QFont font(screenFamily());
    font.setPixelSize(pixelSize > 0 ? pixelSize : 11);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void installScreenFonts()
{
    const QDir brought(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts")));
    for (const QString& file : brought.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(brought.filePath(file));
        if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(kBroughtFamily))
            screenFamily() = kBroughtFamily;
    }
    // Liberation Sans shares Arial's metrics, the nearest free relative of the classic face.
    QFont::insertSubstitutions(kScreenFamily, {kBroughtFamily, QStringLiteral("Arial"), QStringLiteral("Helvetica"),
                                               QStringLiteral("DejaVu Sans")});
    QApplication::setFont(screenFont(11));
}

}  // namespace platform
