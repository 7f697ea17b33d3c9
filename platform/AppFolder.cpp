#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString gFolder;
} // namespace

QString AppFolder()
{
    if (!gFolder.isEmpty())
        return gFolder;
    return QCoreApplication::applicationDirPath();
}

void SetAppFolder(const QString &AFolder)
{
    gFolder = AFolder.isEmpty() ? QString() : QDir::cleanPath(AFolder);
}

QString AppExeName()
{
    return QCoreApplication::applicationFilePath();
}
