#include "platform/AppFolder.h"

#include <QCoreApplication>

QString ExeFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString AppExeName()
{
    return QCoreApplication::applicationFilePath();
}
