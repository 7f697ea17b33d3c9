/*
 * Builds the identity from metadata a write leaves alone: on Windows the creation time and
 * permission bits, elsewhere the device, inode and mode bits. An inode change marks a new file at
 * the same path.
 */
#include "platform/FileIdentity.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <sys/stat.h>
#endif

QString FileIdentity(const QString &APath)
{
#ifdef Q_OS_WIN
    const QFileInfo info(APath);
    if (!info.exists())
        return QString();
    return QStringLiteral("%1:%2")
        .arg(info.birthTime().toMSecsSinceEpoch())
        .arg(int(info.permissions()));
#else
    struct stat st;
    if (stat(QFile::encodeName(APath).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2:%3")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(quint32(st.st_mode));
#endif
}
