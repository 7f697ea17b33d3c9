#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <unistd.h>

const QString cAppId = QStringLiteral(TPM_APP_ID);

namespace {

const QString cDataFolder = QStringLiteral("/Data");
const QString cDbName = QStringLiteral("/Data.dll");
// Where an installed program's delivered files lie, from its program folder.
const QString cDeliveredFolder = QStringLiteral("/../share/timingplaymusic");

const QString cMsgNoDelivered =
    QStringLiteral("找不到随软件安装的空数据库：%1\n因此无法建立数据文件：%2\n请重新安装本软件。");
const QString cMsgNoDataFolder =
    QStringLiteral("无法建立数据文件夹：%1\n请检查这个文件夹的访问权限。");
const QString cMsgNoCopy =
    QStringLiteral("无法建立数据文件：%1\n(%2)\n请检查这个文件夹的访问权限和磁盘空间。");

// Whether files can be made in AFolder with the rights the program runs with
// (its effective user, which is what opening a file goes by).
bool CanWriteIn(const QString &AFolder)
{
    return faccessat(AT_FDCWD, QFile::encodeName(AFolder).constData(), W_OK | X_OK, AT_EACCESS) ==
           0;
}

QString Native(const QString &APath)
{
    return QDir::toNativeSeparators(APath);
}

} // namespace

QString ExeFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString AppExeName()
{
    return QCoreApplication::applicationFilePath();
}

QString DeliveredDbFile(const QString &AProgramFolder)
{
    return QDir::cleanPath(AProgramFolder + cDeliveredFolder + cDbName);
}

bool IsInstalledFolder(const QString &AProgramFolder)
{
    return QFileInfo::exists(DeliveredDbFile(AProgramFolder));
}

TDataPlace PrepareDataPlace(const QString &AProgramFolder, const QString &AUserFolder)
{
    // What the program writes lies in Data: where that folder is missing, it
    // is made in the program folder. An installed program leaves its folder
    // alone even when it could write there (run by root, say): each user
    // keeps data of their own.
    const QString beside = AProgramFolder + cDataFolder;
    if (!IsInstalledFolder(AProgramFolder) &&
        CanWriteIn(QFileInfo(beside).isDir() ? beside : AProgramFolder))
        return {AProgramFolder, QString()};

    const QString folder = AUserFolder + cDataFolder;
    const QString file = folder + cDbName;
    if (!QDir().mkpath(folder))
        return {AUserFolder, cMsgNoDataFolder.arg(Native(folder))};
    if (QFileInfo::exists(file))
        return {AUserFolder, QString()};
    const QString delivered = DeliveredDbFile(AProgramFolder);
    if (!QFileInfo::exists(delivered))
        return {AUserFolder, cMsgNoDelivered.arg(Native(delivered), Native(file))};
    // The copy never replaces a file: another start that copied first wins.
    QFile source(delivered);
    if (!source.copy(file))
        return {AUserFolder, QFileInfo::exists(file)
                                 ? QString()
                                 : cMsgNoCopy.arg(Native(file), source.errorString())};
    // The delivered file is read-only to the user, and some systems copy its
    // permissions along; the user's copy is theirs to write.
    QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner);
    return {AUserFolder, QString()};
}

TDataPlace PrepareDataPlace()
{
    return PrepareDataPlace(ExeFolder(),
                            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
