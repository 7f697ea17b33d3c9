#pragma once

#include <QDateTime>

// Every reading of "now" goes through the current clock, so tests can set the
// date and time the program sees.
class TClock
{
public:
    virtual ~TClock() = default;
    virtual QDateTime Now() const = 0;
};

class TSystemClock : public TClock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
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

TClock &Clock();
// Installs AClock as the current clock (not owned); nullptr restores the
// system clock.
void SetClock(TClock *AClock);
inline QDateTime Now() { return Clock().Now(); }
