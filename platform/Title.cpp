// The application title, taken from the executable's real file name.
#include "platform/Title.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace platform {

namespace {
QString& storedTitle()
{
    static QString title;
    return title;
}
}  // namespace

QString titleFromPath(const QString& executablePath)
{
    const qsizetype cut = std::max(executablePath.lastIndexOf(u'/'), executablePath.lastIndexOf(u'\\'));
    QString name = executablePath.mid(cut + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    // The first character stays as it is (both halves of a surrogate pair); the rest goes to lower case.
    const qsizetype first = (name.size() > 1 && name.at(0).isHighSurrogate()) ? 2 : 1;
    if (name.size() > first)
        name = name.left(first) + name.mid(first).toLower();
    return name;
}

void setApplicationTitle()
{
    // applicationFilePath() reads the running image (/proc/self/exe on Linux), not argv[0].
    QString path = QCoreApplication::applicationFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    if (!real.isEmpty())
        path = real;
    storedTitle() = titleFromPath(path);
    QCoreApplication::setApplicationName(storedTitle());
}

QString applicationTitle()
{
    if (storedTitle().isEmpty() && QCoreApplication::instance())
        setApplicationTitle();
    return storedTitle();
}

}  // namespace platform
