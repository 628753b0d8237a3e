// Where the screen tests keep the pictures they grab: a folder of the build, so that runs of
// different builds never write over each other's pictures.
#pragma once

#include <QDir>
#include <QString>

// The file for the picture called name (without ".png"); its folder is made on first use.
inline QString testPicturePath(const QString& name)
{
    const QString folder = QStringLiteral(GALLOPIX_TEST_PICTURES);
    QDir().mkpath(folder);
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}
