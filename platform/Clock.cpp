#include "platform/Clock.h"

#include <ctime>
#include <sys/stat.h>

#include <QFileInfo>
#include <QMutex>

namespace {

QMutex gZoneLock;
// The followed zone file, empty when none is, and what it was when read.
QByteArray gZoneFile;
QByteArray gZoneIdentity;
// Which of the file's two spellings TZ holds.
bool gZoneSpelledAgain = false;

// What the C library itself compares to decide whether to read the file
// again: the device, the inode (a new link) and the time of change.
QByteArray ZoneIdentity(const QByteArray &AFile)
{
    struct stat status;
    if (::stat(AFile.constData(), &status) != 0)
        return QByteArray();
    return QByteArray::number(quint64(status.st_dev)) + ':' +
           QByteArray::number(quint64(status.st_ino)) + ':' +
           QByteArray::number(qint64(status.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(status.st_mtim.tv_nsec));
}

void NameZoneFile(bool ASpelledAgain)
{
    // The library reads the file again only when TZ changes; the second
    // spelling names the same file.
    const QFileInfo file(QString::fromLocal8Bit(gZoneFile));
    const QByteArray spelling =
        ASpelledAgain ? (file.path() + QStringLiteral("/./") + file.fileName()).toLocal8Bit()
                      : gZoneFile;
    qputenv("TZ", ':' + spelling);
    gZoneSpelledAgain = ASpelledAgain;
    tzset();
}

} // namespace

void FollowZoneFile(const QByteArray &AFile)
{
    const QMutexLocker lock(&gZoneLock);
    if (AFile.isEmpty()) {
        gZoneFile.clear();
        return;
    }
    if (gZoneFile.isEmpty() && qEnvironmentVariableIsSet("TZ"))
        return;
    gZoneFile = AFile;
    gZoneIdentity = ZoneIdentity(AFile);
    NameZoneFile(false);
}

bool ReadZoneFileIfChanged()
{
    const QMutexLocker lock(&gZoneLock);
    if (gZoneFile.isEmpty())
        return false;
    const QByteArray identity = ZoneIdentity(gZoneFile);
    if (identity == gZoneIdentity)
        return false;
    gZoneIdentity = identity;
    NameZoneFile(!gZoneSpelledAgain);
    return true;
}

QDateTime TSystemClock::Now() const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != FSecond) {
        if (now / 60 != FSecond / 60)
            ReadZoneFileIfChanged();
        FLocal = QDateTime::fromSecsSinceEpoch(now);
        FSecond = now;
    }
    return FLocal;
}
