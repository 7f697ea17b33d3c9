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

// What the C library itself compares to decide whether to read the file
// again: the device, the inode (a new link) and the time of change, to the
// second. Empty when the file is not there.
QByteArray ZoneIdentity(const QByteArray &AFile)
{
    struct stat status;
    if (::stat(AFile.constData(), &status) != 0)
        return QByteArray();
    return QByteArray::number(quint64(status.st_dev)) + ':' +
           QByteArray::number(quint64(status.st_ino)) + ':' +
           QByteArray::number(qint64(status.st_mtime));
}

void NameZoneFile(const QByteArray &ASpelling)
{
    qputenv("TZ", ':' + ASpelling);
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
    NameZoneFile(AFile);
}

bool ReadZoneFileIfChanged()
{
    const QMutexLocker lock(&gZoneLock);
    if (gZoneFile.isEmpty())
        return false;
    const QByteArray identity = ZoneIdentity(gZoneFile);
    // A file that is gone (a zone being changed unlinks it before it links
    // the new one) leaves the zone in use as it is.
    if (identity.isEmpty() || identity == gZoneIdentity)
        return false;
    gZoneIdentity = identity;
    // The library reads the file again only when TZ changes: it is read
    // under a second spelling of its name, then named as before (the same
    // file as just read, which is kept), so that TZ always reads the same.
    const QFileInfo file(QString::fromLocal8Bit(gZoneFile));
    NameZoneFile((file.path() + QStringLiteral("/./") + file.fileName()).toLocal8Bit());
    NameZoneFile(gZoneFile);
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
