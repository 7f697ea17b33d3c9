#pragma once

#include <QDateTime>
#include <QObject>

class QTimer;
class TClock;
class TPlayback;
class TScheduler;
class TWriteQueue;

// Starts plans on their second. A precise single-shot timer is aimed at the
// next second a plan is due; a few seconds before it the device is opened
// and the music loaded, so the music starts within one buffer of the shot.
// The scheduler's regular check stays as the safety net and goes the same
// way, so a shot that comes late or not at all is caught by it, and a plan
// found by both is queued once. Whichever finds a second starts what it
// queued at once and writes its statuses afterwards. An idle device is
// closed after a few seconds with nothing due soon.
class TStartTimer : public QObject
{
    Q_OBJECT
public:
    // How long before its second a plan's music is got ready.
    static constexpr int cPrepareMs = 3000;
    // How long the device stays open with nothing to play.
    static constexpr int cIdleCloseMs = 5000;

    TStartTimer(TScheduler &ASchedule, TPlayback &APlayback, TWriteQueue *AWrites,
                QObject *AParent = nullptr);

    // The shot: its timeout is to call ShotFired.
    QTimer *tmrShot;

    // The regular check (every 333 ms): queues what has come due, starts
    // it, then aims the shot and closes an idle device.
    void CheckPlans();
    // The shot has come: the same as a check, for the second aimed at.
    void ShotFired();
    // Nothing is due within this long, nothing plays and the device is
    // closed: the regular check can rest, the shot and a check once a second
    // keep watch.
    static constexpr int cQuietMs = 60000;
    bool Quiet() const;
    // A shot that finds the output's lead has shrunk by more than this is
    // aimed again.
    static constexpr int cLeadSlackMs = 3;
    // Where the shot is aimed, invalid when it is not running: the due
    // second (the shot itself may come ahead of it) or the moment to get
    // ready.
    const QDateTime &AimedAt() const { return FAimedAt; }

private:
    // Queues and starts what is due (and what is due at AAhead, when it is
    // given: music that starts ahead of its second), with the writes held
    // until the music has started.
    void Run(const QDateTime &AAhead = QDateTime());
    // How long before its second the music starts now.
    int LeadMs() const;
    // Aims the shot at the next due second, or at the moment to get ready
    // for it, and gets ready when that has come.
    void Aim();
    void CloseIdleDevice(const QDateTime &ANow, const QDateTime &ANextDue);

    TScheduler &FSchedule;
    TPlayback &FPlayback;
    TWriteQueue *FWrites;
    const TClock &FClock;
    QDateTime FAimedAt;
    // Whether the shot is aimed at a due second (or a new day) rather than
    // at the moment to get ready.
    bool FAimedIsDue = false;
    // Whether the shot comes ahead of the due second it is aimed at.
    bool FAimedAhead = false;
    // The last second whose plans were started ahead of it: until it comes,
    // the next second to aim at is the one after it.
    QDateTime FRanAhead;
    // When the shot comes, in ms since the epoch, and the grids it was worked out
    // from: while neither has passed nor changed, a check has nothing to aim.
    qint64 FAimedMs = 0;
    quint64 FAimedRevision = ~quint64(0);
    // The next second a plan is due, as last worked out; invalid for none
    // today.
    QDateTime FNextDue;
    // Since when nothing has played, invalid while something does.
    QDateTime FIdleSince;
};
