#pragma once

#include <QDateTime>
#include <QList>

// Every reading of "now" goes through a clock handed to whoever needs it, so
// tests can set the date and time the program sees.
class TClock
{
public:
    virtual ~TClock() = default;
    virtual QDateTime Now() const = 0;
    // Whole seconds since the epoch: a cheap reading that tells whether a
    // new second has begun, with no conversion to local time.
    virtual qint64 EpochSecond() const { return Now().toSecsSinceEpoch(); }
    // Milliseconds since the epoch, for timing to the millisecond (Now may
    // be read to the whole second).
    virtual qint64 EpochMs() const { return Now().toMSecsSinceEpoch(); }
};

// Turning a time into local time makes the C library look at the zone file
// (a path lookup in the kernel) on every conversion while TZ is not set.
// FollowZoneFile names AFile in TZ instead (a TZ the user set is left as it
// is), so the file is read once; call it before any thread starts. An empty
// AFile stops following. ReadZoneFileIfChanged reads the followed file again
// when it has been replaced or changed since (the zone was changed while the
// program runs), and says whether it did; TSystemClock calls it once a
// minute.
void FollowZoneFile(const QByteArray &AFile = QByteArrayLiteral("/etc/localtime"));
bool ReadZoneFileIfChanged();

// The system's time, read to the whole second. The local time is worked
// out once per second and kept for the rest of it.
class TSystemClock : public TClock
{
public:
    QDateTime Now() const override;
    qint64 EpochSecond() const override { return QDateTime::currentSecsSinceEpoch(); }
    qint64 EpochMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

private:
    // The local time of the second last read; one clock serves one thread.
    mutable qint64 FSecond = -1;
    mutable QDateTime FLocal;
};

// A clock that stands still until it is set or moved on.
class TFixedClock : public TClock
{
public:
    explicit TFixedClock(const QDateTime &ANow) : FNow(ANow) {}
    QDateTime Now() const override { return FNow; }
    void SetNow(const QDateTime &ANow) { FNow = ANow; }
    void AdvanceMs(qint64 AMs) { FNow = FNow.addMSecs(AMs); }

private:
    QDateTime FNow;
};
