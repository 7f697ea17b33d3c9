#include "platform/Clock.h"

QDateTime TSystemClock::Now() const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != FSecond) {
        FLocal = QDateTime::fromSecsSinceEpoch(now);
        FSecond = now;
    }
    return FLocal;
}
