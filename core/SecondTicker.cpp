/*
 * Decides which whole seconds a once-a-second check examines. FLastChecked keeps the last second
 * handed out, and FLastEpochSecond the last system second seen.
 */
#include "core/SecondTicker.h"

#include "platform/Clock.h"

namespace {
// How far back a late tick catches up.
constexpr int cCatchUpSeconds = 60;
} // namespace

QDateTime WholeSecond(const QDateTime &ATime)
{
    if (ATime.time().msec() == 0)
        return ATime;
    QDateTime second = ATime;
    second.setTime(QTime(ATime.time().hour(), ATime.time().minute(), ATime.time().second()));
    return second;
}

QList<QDateTime> TSecondTicker::SecondsBetween(const QDateTime &ALastChecked, const QDateTime &ANow)
{
    // sameDay needs a valid last second, so a first Take without StartAt, whose FLastChecked is
    // null, gives only the current second.
    const bool sameDay = ALastChecked.isValid() && ALastChecked.date() == ANow.date();
    // The usual tick, one second on: worked out on the local times alone,
    // without a conversion through the time zone.
    if (sameDay && ALastChecked.time().secsTo(ANow.time()) == 1)
        return {ANow};
    QList<QDateTime> seconds;
    // A tick that comes up to 60 seconds late on the same day returns every missed second: a last
    // second of 10:00:05 and a now of 10:00:08 give 10:00:06, 10:00:07 and 10:00:08. A now that is
    // earlier, further off or on another day gives only itself.
    if (sameDay && ALastChecked < ANow && ALastChecked.secsTo(ANow) <= cCatchUpSeconds) {
        for (QDateTime s = ALastChecked.addSecs(1); s <= ANow; s = s.addSecs(1))
            seconds << s;
        return seconds;
    }
    return {ANow};
}

void TSecondTicker::StartAt(const QDateTime &AFirst)
{
    // Going one second back makes the first Take examine AFirst's own second: an AFirst of
    // 09:00:00.400 stores 08:59:59, and a Take at 09:00:03 returns 09:00:00 to 09:00:03.
    if (!FLastChecked.isValid())
        FLastChecked = WholeSecond(AFirst).addSecs(-1);
}

QList<QDateTime> TSecondTicker::Take(const TClock &AClock, bool ARecheck)
{
    const qint64 epochSecond = AClock.EpochSecond();
    // The epoch comparison comes first, so most extra timer fires return before the local time is
    // read.
    if (!ARecheck && epochSecond == FLastEpochSecond)
        return {};
    FLastEpochSecond = epochSecond;
    const QDateTime current = AClock.Now();
    const QTime time = current.time();
    if (!ARecheck && FLastChecked.isValid() && FLastChecked.date() == current.date() &&
        FLastChecked.time() == QTime(time.hour(), time.minute(), time.second()))
        return {};
    const QDateTime now = WholeSecond(current);
    const QList<QDateTime> seconds = SecondsBetween(FLastChecked, now);
    FLastChecked = now;
    return seconds;
}
