#pragma once

#include <QDateTime>
#include <QList>

class TClock;

// The rule for which whole seconds a once-a-second check examines, shared by
// the scheduler and the power schedule. Timers fire late or several times a
// second, and the clock may jump: each second is examined once, in order; a
// late tick (earlier the same day, at most a minute back) examines the
// seconds it missed too; after a longer gap (sleep, a clock change) only the
// current second is examined.
class TSecondTicker
{
public:
    // The seconds to examine now. With ARecheck a second already examined
    // is examined again (what it depends on has changed); without it, a tick
    // within that second returns nothing, found on the plain system time
    // before any reading of the local time.
    QList<QDateTime> Take(const TClock &AClock, bool ARecheck = false);
    // Before the first Take: it examines the seconds from AFirst on, as a
    // late tick would.
    void StartAt(const QDateTime &AFirst);
    // The seconds to examine at ANow (a whole second) after ALastChecked.
    static QList<QDateTime> SecondsBetween(const QDateTime &ALastChecked, const QDateTime &ANow);

private:
    QDateTime FLastChecked;
    qint64 FLastEpochSecond = -1;
};

// ATime without its milliseconds.
QDateTime WholeSecond(const QDateTime &ATime);
