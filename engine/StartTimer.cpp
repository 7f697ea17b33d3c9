#include "engine/StartTimer.h"

#include "engine/Playback.h"
#include "engine/Schedule.h"
#include "engine/WriteQueue.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <QTimer>

TStartTimer::TStartTimer(TScheduler &ASchedule, TPlayback &APlayback, TWriteQueue *AWrites,
                         QObject *AParent)
    : QObject(AParent), tmrShot(new QTimer(this)), FSchedule(ASchedule), FPlayback(APlayback),
      FWrites(AWrites), FClock(ASchedule.Clock())
{
    tmrShot->setObjectName(QStringLiteral("tmrShot"));
    tmrShot->setSingleShot(true);
    tmrShot->setTimerType(Qt::PreciseTimer);
    connect(&FPlayback, &TPlayback::WaitingUntilHeard, this, [this] {
        try {
            Aim();
        } catch (const EAppError &e) {
            if (FSchedule.OnError)
                FSchedule.OnError(e.Message());
        }
    });
}

void TStartTimer::CheckPlans()
{
    Run();
}

void TStartTimer::ShotFired()
{
    const bool early = FAimedAt.isValid() && FClock.EpochMs() < FAimedMs;
    const QDateTime second = FAimedAt;
    const bool ahead = FAimedAhead;
    FAimedAt = {};
    // A shot that came before its moment (the system clock was set back,
    // or is slewed) is aimed again; one that came to get ready only aims.
    if (early || !FAimedIsDue) {
        Aim();
        return;
    }
    // The output's lead may have shrunk since the shot was aimed (the
    // network server could not be reached): the music would sound early.
    if (ahead && second.isValid() &&
        FClock.EpochMs() < second.toMSecsSinceEpoch() - LeadMs() - cLeadSlackMs) {
        Aim();
        return;
    }
    if (ahead)
        FRanAhead = second;
    Run(ahead ? second : QDateTime());
}

int TStartTimer::LeadMs() const
{
    return FPlayback.Player().StartLeadMs();
}

void TStartTimer::Run(const QDateTime &AAhead)
{
    {
        const TWriteQueue::THold hold(FWrites);
        if (AAhead.isValid())
            FSchedule.CheckSecondAhead(AAhead);
        FSchedule.tmrCheckPlanTimer();
        FPlayback.tmrCheckPlayingTimer();
    }
    Aim();
}

void TStartTimer::Aim()
{
    // The regular check comes three times a second: with the shot running
    // towards a moment still ahead, the grids as they were and no device
    // to close, it has nothing to do, and reads no local time.
    if (FAimedAt.isValid() && tmrShot->isActive() && FClock.EpochMs() < FAimedMs &&
        FSchedule.GridsRevision() == FAimedRevision && !FPlayback.Player().DeviceOpen())
        return;
    FAimedRevision = FSchedule.GridsRevision();
    const QDateTime now = FClock.Now();
    TScheduler::TNextDue next = FSchedule.NextDue(now);
    // A second whose plans have started ahead of it has been seen to: the
    // next one after it is aimed at (a plan behind a short bell starts
    // ahead of its own second too). Only until that second comes, or while
    // the clock is within the lead before it: set back further, the
    // seconds before it are due again.
    if (FRanAhead.isValid() &&
        (now >= FRanAhead ||
         now.msecsTo(FRanAhead) > FPlayback.Player().LongestLeadMs() + cLeadSlackMs + 1000))
        FRanAhead = {};
    if (next.Second.isValid() && FRanAhead.isValid() && next.Second <= FRanAhead)
        next = FSchedule.NextDue(FRanAhead);
    FNextDue = next.Second;
    CloseIdleDevice(now, next.Second);
    QDateTime target;
    qint64 shotMs = 0;
    bool due = false;
    bool ahead = false;
    if (next.Second.isValid()) {
        // The network's lead can be longer than the usual time to get ready.
        const int prepareMs = qMax(cPrepareMs, FPlayback.Player().LongestLeadMs() + 1500);
        const QDateTime prepareAt = next.Second.addMSecs(-prepareMs);
        if (now >= prepareAt) {
            FPlayback.Prepare(next.Plan.MusicUrl);
            target = next.Second;
            due = true;
            // Nothing plays now, or only what the buildings are still to
            // hear before this second: the music starts ahead by what the
            // output takes to sound. Behind music that plays it waits its
            // turn.
            ahead = !FPlayback.Busy() || FPlayback.HeardWholeBy(target.toMSecsSinceEpoch());
            shotMs = target.toMSecsSinceEpoch() - (ahead ? LeadMs() : 0);
        } else {
            target = prepareAt;
        }
    } else {
        // Nothing more today: look again when the day changes, and before
        // it, when the next day's first seconds come into view.
        target = QDateTime(now.date().addDays(1), QTime(0, 0));
        due = true;
        const QDateTime across = target.addMSecs(-TScheduler::cLookAcrossMs);
        if (now < across) {
            target = across;
            due = false;
        }
    }
    if (shotMs == 0)
        shotMs = target.toMSecsSinceEpoch();
    if (target == FAimedAt && shotMs == FAimedMs && tmrShot->isActive())
        return;
    FAimedAt = target;
    FAimedIsDue = due;
    FAimedAhead = ahead && shotMs < target.toMSecsSinceEpoch();
    FAimedMs = shotMs;
    // Read the clock again, to the millisecond: getting ready has taken a
    // few milliseconds.
    const qint64 ms = shotMs - FClock.EpochMs();
    tmrShot->start(int(qBound(qint64(0), ms, qint64(24 * 3600 * 1000))));
}

bool TStartTimer::Quiet() const
{
    if (FPlayback.Busy() || FPlayback.Player().DeviceOpen() || !FAimedAt.isValid())
        return false;
    return !FNextDue.isValid() || FClock.EpochMs() + cQuietMs < FNextDue.toMSecsSinceEpoch();
}

void TStartTimer::CloseIdleDevice(const QDateTime &ANow, const QDateTime &ANextDue)
{
    if (FPlayback.Busy() || !FPlayback.Player().DeviceOpen()) {
        FIdleSince = {};
        return;
    }
    if (!FIdleSince.isValid())
        FIdleSince = ANow;
    const bool dueSoon = ANextDue.isValid() && ANow.msecsTo(ANextDue) <= cPrepareMs;
    if (!dueSoon && FIdleSince.msecsTo(ANow) >= cIdleCloseMs) {
        FPlayback.Player().Close();
        FIdleSince = {};
    }
}
