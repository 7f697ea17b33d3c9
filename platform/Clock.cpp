#include "platform/Clock.h"

QDateTime TSystemClock::Now() const
{
    thread_local qint64 second = -1;
    thread_local QDateTime local;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        local = QDateTime::fromSecsSinceEpoch(now);
        second = now;
    }
    return local;
}

QDateTime WholeSecond(const QDateTime &ATime)
{
    if (ATime.time().msec() == 0)
        return ATime;
    QDateTime second = ATime;
    second.setTime(QTime(ATime.time().hour(), ATime.time().minute(), ATime.time().second()));
    return second;
}

QList<QDateTime> SecondsToCheck(const QDateTime &ALastChecked, const QDateTime &ANow)
{
    constexpr int cCatchUpSeconds = 60;
    const bool sameDay = ALastChecked.isValid() && ALastChecked.date() == ANow.date();
    // The usual tick, one second on: worked out on the local times alone,
    // without a conversion through the time zone.
    if (sameDay && ALastChecked.time().secsTo(ANow.time()) == 1)
        return {ANow};
    QList<QDateTime> seconds;
    if (sameDay && ALastChecked < ANow && ALastChecked.secsTo(ANow) <= cCatchUpSeconds) {
        for (QDateTime s = ALastChecked.addSecs(1); s <= ANow; s = s.addSecs(1))
            seconds << s;
        return seconds;
    }
    return {ANow};
}

namespace {
TSystemClock gSystemClock;
TClock *gClock = &gSystemClock;
} // namespace

TClock &Clock()
{
    return *gClock;
}

void SetClock(TClock *AClock)
{
    gClock = AClock ? AClock : &gSystemClock;
}
