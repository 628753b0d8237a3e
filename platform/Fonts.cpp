// The screens' small sans serif and its stand-ins.
#include "platform/Fonts.h"

#include <QApplication>

namespace platform {

namespace {
const QString kScreenFamily = QStringLiteral("MS Sans Serif");
}

QFont screenFont(int pixelSize, bool bold)
{
    QFont font(kScreenFamily);
    font.setPixelSize(pixelSize > 0 ? pixelSize : 11);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void installScreenFonts()
{
    // Liberation Sans shares Arial's metrics, the nearest free relative of the classic face.
    QFont::insertSubstitutions(kScreenFamily, {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                               QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    QApplication::setFont(screenFont(11));
}

}  // namespace platform
