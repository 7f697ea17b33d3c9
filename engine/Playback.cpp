#include "engine/Playback.h"

#include "platform/SnapcastControl.h"

#include "core/FormatHelper.h"
#include "engine/Journal.h"
#include "engine/RunLog.h"
#include "engine/Schedule.h"
#include "engine/WriteQueue.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace {
const QString cTimeZeroText = QStringLiteral("00:00:00");
// How long after its music's length a plan is ended when the audio side has
// not said that the music ran out (2 % of the length is added for clocks
// that run apart).
constexpr qint64 cEndMarginMs = 1500;
// The longest a check of the playing list runs before it lets events in.
constexpr qint64 cCheckSliceMs = 20;
// A few failures end in the tick that found them, however slow each was.
constexpr int cFailuresBeforeSlice = 4;
// How soon a check put off by a tick in progress is tried again.
constexpr int cBusyRetryMs = 10;
} // namespace

TPlayback::TPlayback(TVirtualTreeAdapter *AFVSTPlaying, TScheduler *ASchedule, TRunLog *ARunLog,
                     QObject *AParent)
    : QObject(AParent), tmrMusicPlayTime(new QTimer(this)), tmrMoreHeads(new QTimer(this)),
      tmrLocalStart(new QTimer(this)), tmrHeardEnd(new QTimer(this)), FVSTPlaying(AFVSTPlaying),
      FSchedule(ASchedule), FRunLog(ARunLog), FRemainingPlan(cTimeZeroText),
      FAllTime(cTimeZeroText), FRemainingTime(cTimeZeroText)
{
    tmrMusicPlayTime->setObjectName(QStringLiteral("tmrMusicPlayTime"));
    tmrMusicPlayTime->setInterval(1000);
    tmrMoreHeads->setObjectName(QStringLiteral("tmrMoreHeads"));
    tmrMoreHeads->setSingleShot(true);
    tmrMoreHeads->setInterval(0);
    tmrLocalStart->setSingleShot(true);
    tmrLocalStart->setTimerType(Qt::PreciseTimer);
    connect(tmrLocalStart, &QTimer::timeout, this, &TPlayback::StartTakenBack);
    tmrHeardEnd->setSingleShot(true);
    tmrHeardEnd->setTimerType(Qt::PreciseTimer);
    connect(tmrHeardEnd, &QTimer::timeout, this, &TPlayback::HeardEnded);
    FPlayer.OnFinished = [this] { MusicRanOut(); };
    FPlayer.OnOutputMissing = [this](const QString &AName, const QString &AReason) {
        Report(cMsgOutputMissing.arg(TimeToStr(FSchedule->Clock().Now().time()), AName, AReason));
    };
}

TPlayback::~TPlayback()
{
    // The stream's thread ends before this object does: it posts to it.
    if (FStream) {
        FPlayer.Close();
        FPlayer.SetNetworkStream(nullptr);
        FStream.reset();
    }
}

void TPlayback::SetNetwork(const TSnapcastSettings &ASettings)
{
    if (!ASettings.Enabled) {
        FPlayer.SetNetworkStream(nullptr);
        return;
    }
    if (!FStream) {
        FStream = std::make_unique<TSnapcastStream>();
        // Told on the stream's thread; heard on this one.
        FStream->OnStateChanged = [this](bool AUp, const QString &AReason) {
            QMetaObject::invokeMethod(
                this,
                [this, AUp, AReason] {
                    if (!AUp)
                        NetworkLost();
                    if (OnNetworkChanged)
                        OnNetworkChanged(AUp, AReason);
                },
                Qt::QueuedConnection);
        };
    }
    FStream->Configure(ASettings.Host, ASettings.SourcePort, ASettings.BufferMs);
    FPlayer.SetNetworkStream(FStream.get());
}

void TPlayback::NetworkLost()
{
    if (!FPlayingSeq || FStartedMs <= 0)
        return;
    const qint64 startIn = FPlayer.TakeBackFromNetwork(FStartedMs - FSchedule->Clock().EpochMs());
    if (startIn >= 0) {
        tmrHeardEnd->stop();
        tmrLocalStart->start(int(startIn));
    }
}

void TPlayback::StartTakenBack()
{
    // Stopped, paused or replaced meanwhile: nothing to start.
    if (!FPlayingSeq || !FPlayer.TakenBack() || FPausedAtMs > 0)
        return;
    try {
        FPlayer.Play();
        FStartedMs = FSchedule->Clock().EpochMs() + FPlayer.HeardInMs();
    } catch (const EAppError &e) {
        const int row = PlayingRow();
        if (row >= 0)
            FailPlan(row, e.Message());
        RecordEnded();
    }
}

int TPlayback::PlayingRow() const
{
    return FPlayingSeq ? FVSTPlaying->Tree()->RowOfSeq(FPlayingSeq) : -1;
}

void TPlayback::tmrCheckPlayingTimer()
{
    // A plan waiting behind music the buildings are still to hear starts on
    // its own second: that plan ends now. Its music is on the server, ahead
    // of the next one's, and is heard to its end; it is no longer taken back
    // should the server go.
    if (tmrHeardEnd->isActive() && NextWaitingRow() >= 0) {
        tmrHeardEnd->stop();
        const int row = PlayingRow();
        if (row >= 0 && FPlayingSeq == FHeardEndSeq)
            EndPlan(row, cStatusDone, FHeardEndMs);
    }
    // A head that cannot be played ends at once, and the one behind it is
    // started in the same tick; after a slice of time the rest goes on from
    // the event loop, so thousands of failing plans never freeze the window.
    QElapsedTimer spent;
    spent.start();
    bool more = false;
    for (int failed = 1; StartHead(); ++failed) {
        if (failed >= cFailuresBeforeSlice && spent.elapsed() >= cCheckSliceMs) {
            more = true;
            break;
        }
    }
    // The music first, then what the plans that ended leave to write.
    RecordEnded();
    if (FPlayingSeq)
        Prepare(QString());
    if (more)
        tmrMoreHeads->start(0);
}

void TPlayback::ContinueChecking()
{
    if (FRunLog->Writes && FRunLog->Writes->IsHeld()) {
        tmrMoreHeads->start(cBusyRetryMs);
        return;
    }
    tmrMoreHeads->setInterval(0);
    tmrCheckPlayingTimer();
}

int TPlayback::NextWaitingRow() const
{
    const TGridModel *queue = FVSTPlaying->Tree();
    int next = -1;
    for (int row = 0; row < queue->RowCount(); ++row) {
        if (queue->RowSeq(row) == FPlayingSeq ||
            FVSTPlaying->GetCell(PlanCell::Status, row) != cStatusWaiting)
            continue;
        if (next < 0 || queue->RowSeq(row) < queue->RowSeq(next))
            next = row;
    }
    return next;
}

void TPlayback::Prepare(const QString &ADueMusic)
{
    const int next = NextWaitingRow();
    const QString music = next >= 0 ? FVSTPlaying->GetCell(PlanCell::MusicUrl, next) : ADueMusic;
    if (!music.isEmpty())
        FPlayer.Preload(music);
}

bool TPlayback::Busy() const
{
    const TAudioPlayer::TMode mode = FPlayer.Mode();
    return mode == TAudioPlayer::TMode::Playing || mode == TAudioPlayer::TMode::Paused ||
           FVSTPlaying->RowCount() > 0;
}

void TPlayback::MusicRanOut()
{
    const int row = PlayingRow();
    // Music listened to without a plan ends there: its buttons are free at
    // once.
    if (row < 0) {
        if (FPlayer.IsOpen())
            StopMusic();
        emit DisplayChanged();
        return;
    }
    if (!FinishOnMusicEnd || WaitUntilHeard())
        return;
    EndAndGoOn(row);
}

void TPlayback::EndAndGoOn(int ARow)
{
    try {
        EndPlan(ARow, cStatusDone);
        tmrCheckPlayingTimer();
    } catch (const EAppError &e) {
        Report(e.Message());
    }
}

bool TPlayback::WaitUntilHeard()
{
    if (!FPlayer.StartedOnNetwork() || FPlayer.FellBackToLocal() || FStartedMs <= 0 ||
        NextWaitingRow() >= 0)
        return false;
    const qint64 heardEndMs = FStartedMs + FPausedMs + FPlayer.Length();
    const qint64 nowMs = FSchedule->Clock().EpochMs();
    if (heardEndMs <= nowMs)
        return false;
    FHeardEndSeq = FPlayingSeq;
    FHeardEndMs = heardEndMs;
    tmrHeardEnd->start(int(heardEndMs - nowMs));
    // Nothing is left here to pause or play again; it can still be stopped.
    SetButtons(false, false, true);
    emit WaitingUntilHeard();
    return true;
}

bool TPlayback::HeardWholeBy(qint64 AMs) const
{
    return tmrHeardEnd->isActive() && FPlayingSeq != 0 && FPlayingSeq == FHeardEndSeq &&
           FHeardEndMs <= AMs && NextWaitingRow() < 0;
}

void TPlayback::HeardEnded()
{
    const int row = PlayingRow();
    if (row >= 0 && FPlayingSeq == FHeardEndSeq)
        EndAndGoOn(row);
}

bool TPlayback::StartHead()
{
    TGridModel *queue = FVSTPlaying->Tree();
    const int head = queue->FirstAddedRow();
    if (head < 0)
        return false;
    const quint64 seq = queue->RowSeq(head);
    const QString status = FVSTPlaying->GetCell(PlanCell::Status, head);
    // A head restored as playing from the last run is started again; the
    // head being played now is left alone.
    const bool waiting =
        status == cStatusWaiting || (status == cStatusPlaying && seq != FPlayingSeq);
    if (!waiting)
        return false;
    FVSTPlaying->SetCell(PlanCell::Status, head, cStatusPlaying);
    FPlayingSeq = seq;
    FRemainingPlan = FVSTPlaying->GetCell(PlanCell::EndTime, head);
    emit DisplayChanged();
    // The device stays open from the plan before.
    FPlayer.CloseFile();
    FStartedMs = 0;
    try {
        const TClock &clock = FSchedule->Clock();
        const qint64 nowMs = clock.EpochMs();
        const QTime due = TryStrToTime(FVSTPlaying->GetCell(PlanCell::BeginTime, head));
        FDueMs = 0;
        if (due.isValid()) {
            // The begin time's moment nearest now: a plan started ahead of
            // midnight is due on the day that is about to begin.
            QDateTime dueAt(QDateTime::fromMSecsSinceEpoch(nowMs).date(), due);
            if (dueAt.toMSecsSinceEpoch() - nowMs > 12 * 3600 * 1000)
                dueAt = dueAt.addDays(-1);
            else if (nowMs - dueAt.toMSecsSinceEpoch() > 12 * 3600 * 1000)
                dueAt = dueAt.addDays(1);
            FDueMs = dueAt.toMSecsSinceEpoch();
        }
        // Started ahead of its second (the outputs take a while to sound):
        // heard on it.
        if (FDueMs > nowMs)
            FPlayer.SetStartIn(FDueMs - nowMs);
        PlayMusic(FVSTPlaying->GetCell(PlanCell::MusicUrl, head));
        // Proof of play: the music has been handed to the output now, and is
        // heard as soon as the output has taken it there.
        FStartedMs = clock.EpochMs() + FPlayer.HeardInMs();
        if (FPlayer.StartedOnNetwork() && Buildings)
            Buildings->MarkHeard();
        FPausedMs = 0;
        FPausedAtMs = 0;
        NotePlaying(TScheduler::LoadCurrentPlan(FVSTPlaying, head));
        return false;
    } catch (const EAppError &e) {
        const int row = PlayingRow();
        if (row >= 0)
            FailPlan(row, e.Message());
        return true;
    }
}

void TPlayback::NotePlaying(const TPlan &APlan)
{
    if (PlayingNote.isEmpty())
        return;
    // Found at the next start only when this run ended before the plan did
    // (killed, a power cut): its entry says it did not play to its end, as
    // of its start; how long it played is not known.
    TPlayProof proof = ProofOfPlay(FStartedMs, FDueMs, FStartedMs);
    proof.PlayedFor.clear();
    const QString at = QDateTime::fromMSecsSinceEpoch(FStartedMs).toString(cFmtDateTime);
    QString error;
    if (!SaveRecords(PlayingNote, {LogRecord(at, APlan, cStatusPlayFailed, proof)}, &error))
        qWarning().noquote() << error;
}

void TPlayback::FailPlan(int ARow, const QString &AReason)
{
    const TPlan plan = TScheduler::LoadCurrentPlan(FVSTPlaying, ARow);
    EndPlan(ARow, cStatusPlayFailed);
    Report(cMsgPlanFailed.arg(TimeToStr(FSchedule->Clock().Now().time()), plan.PlanType,
                              plan.PlanName, AReason));
}

void TPlayback::Report(const QString &AMessage)
{
    if (OnError)
        OnError(AMessage);
}

void TPlayback::PlayMusic(const QString &AMusicUrl)
{
    FPlayer.SetFileName(AMusicUrl);
    if (FPlayer.IsOpen() && FPlayer.Mode() == TAudioPlayer::TMode::Paused) {
        FPlayer.Resume();
        if (FPausedAtMs > 0)
            FPausedMs += FSchedule->Clock().EpochMs() - FPausedAtMs;
        FPausedAtMs = 0;
        FPlayer.Play();
    } else {
        FPlayer.Open();
        FPlayer.Play();
        FAllTime = MillisecondToHHMMSS(FPlayer.Length());
        FRemainingTime = FAllTime;
    }
    tmrMusicPlayTime->start();
    SetButtons(false, true, true);
}

bool TPlayback::Listen(const QString &AMusicUrl)
{
    // The plan's music must not be replaced, nor its log entry claim the
    // time the other file played.
    if (FPlayingSeq)
        return false;
    PlayMusic(AMusicUrl);
    return true;
}

void TPlayback::PauseMusic()
{
    if (FPausedAtMs == 0 && FStartedMs > 0)
        FPausedAtMs = FSchedule->Clock().EpochMs();
    tmrMusicPlayTime->stop();
    FPlayer.Pause();
    SetButtons(true, false, false);
}

void TPlayback::StopMusic()
{
    tmrMusicPlayTime->stop();
    // The device closes once the program has been idle for a while.
    FPlayer.CloseFile();
    FRemainingPlan = cTimeZeroText;
    FAllTime = cTimeZeroText;
    FRemainingTime = cTimeZeroText;
    SetButtons(false, false, false);
}

void TPlayback::tmrMusicPlayTimeTimer()
{
    const int row = PlayingRow();
    // Music listened to without a plan counts down like a plan's; its end
    // comes through MusicRanOut, or here should that word never come.
    if (row < 0) {
        if (FPlayer.Mode() != TAudioPlayer::TMode::Playing)
            StopMusic();
        else if (FRemainingTime != cTimeZeroText)
            FRemainingTime = TimeToStr(StrToTime(FRemainingTime).addMSecs(-1000));
        emit DisplayChanged();
        return;
    }
    if (row >= 0 && FPlayer.DeviceLost()) {
        FailPlan(row, cMsgDeviceLost);
        RecordEnded();
        return;
    }
    // An end time that cannot be read does not end the plan: its music plays
    // to the end.
    QTime endTime = TryStrToTime(FRemainingPlan);
    if (!endTime.isValid() && row >= 0)
        ReportBadEndTime(row, false);
    // Nor does one that is not after the begin time: it would cut the music
    // after a second.
    if (endTime.isValid() && row >= 0) {
        const QTime begin = TryStrToTime(FVSTPlaying->GetCell(PlanCell::BeginTime, row));
        if (begin.isValid() && endTime <= begin) {
            ReportBadEndTime(row, true);
            endTime = QTime();
        }
    }
    // The plan ends when the audio side says its music has run out
    // (MusicRanOut), which a countdown of whole seconds cannot tell: it would
    // cut the last part of music just under a whole second long, and a
    // real sound card plays what it was given after that. Should the word
    // never come, the plan still ends well after the music's length, counted
    // from its start on the clock, less the time it was paused.
    bool musicOver = FRemainingTime == cTimeZeroText;
    if (FinishOnMusicEnd && row >= 0 && FStartedMs > 0) {
        const qint64 played = FSchedule->Clock().EpochMs() - FStartedMs - FPausedMs;
        const qint64 length = FPlayer.Length();
        musicOver = played >= length + cEndMarginMs + length / 50;
    }
    const bool finished =
        musicOver || (endTime.isValid() && FSchedule->Clock().Now().time() >= endTime);
    if (!finished && row >= 0 && endTime.isValid())
        FadeBeforeEnd(endTime);
    if (!finished) {
        if (FRemainingTime != cTimeZeroText)
            FRemainingTime = TimeToStr(StrToTime(FRemainingTime).addMSecs(-1000));
        emit DisplayChanged();
        return;
    }
    EndPlan(row, cStatusDone);
    // The plan behind it starts now, not at the next check of the list, and
    // before this one is written.
    tmrCheckPlayingTimer();
}

void TPlayback::FadeBeforeEnd(const QTime &AEndTime)
{
    if (FadeOutMs <= 0 || FPlayer.Fading() || FPlayer.Mode() != TAudioPlayer::TMode::Playing)
        return;
    const qint64 nowMs = FSchedule->Clock().EpochMs();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    const qint64 toEnd = now.msecsTo(QDateTime(now.date(), AEndTime));
    const QTime left = TryStrToTime(FRemainingTime);
    const qint64 musicLeft = left.isValid() ? left.msecsSinceStartOfDay() : 0;
    // Only music the end time would cut, and only in its last seconds.
    if (toEnd <= 0 || toEnd > FadeOutMs || musicLeft <= toEnd)
        return;
    FPlayer.FadeOut(int(toEnd));
}

void TPlayback::ReportBadEndTime(int ARow, bool ANotAfterBegin)
{
    const TPlan plan = TScheduler::LoadCurrentPlan(FVSTPlaying, ARow);
    const QString key = plan.PlanType + QChar(0x1F) + plan.ID + QChar(0x1F) + plan.EndTime;
    if (FReportedEndTimes.contains(key))
        return;
    FReportedEndTimes.insert(key);
    Report(ANotAfterBegin ? cMsgPlanEndNotAfterBegin.arg(plan.PlanType, plan.PlanName, plan.EndTime,
                                                         plan.BeginTime)
                          : cMsgBadEndTime.arg(plan.PlanType, plan.PlanName, plan.EndTime));
}

void TPlayback::StopThisPlan(int ARow)
{
    if (ARow < 0 || ARow >= FVSTPlaying->RowCount())
        return;
    FinishPlan(ARow, cStatusUserStopped);
}

void TPlayback::btnPlayClick(int ATag)
{
    switch (ATag) {
    case 1:
    case 2:
        // Music that has gone to the network whole cannot be paused there,
        // nor played again over itself.
        if (tmrHeardEnd->isActive())
            break;
        if (ATag == 1)
            PlayMusic(FPlayer.FileName());
        else
            PauseMusic();
        break;
    case 3: {
        // Stopping the music of a plan ends that plan, so the plans behind
        // it still start.
        const int row = PlayingRow();
        if (row >= 0)
            FinishPlan(row, cStatusUserStopped);
        else
            StopMusic();
        break;
    }
    default:
        break;
    }
}

void TPlayback::FinishPlan(int ARow, const QString &AStatus)
{
    EndPlan(ARow, AStatus);
    RecordEnded();
}

QString TPlayback::HeardAt() const
{
    if (!FPlayer.StartedOnNetwork())
        return cHeardLocal;
    QString text = cHeardNetwork + (Buildings && Buildings->Reached() ? Buildings->HeardSinceMark()
                                                                      : cHeardBuildingsUnknown);
    if (FPlayer.FellBackToLocal())
        text += cHeardFellBack;
    return text;
}

void TPlayback::EndPlan(int ARow, const QString &AStatus, qint64 AHeardToMs)
{
    const TPlan plan = TScheduler::LoadCurrentPlan(FVSTPlaying, ARow);
    const bool wasPlaying = FVSTPlaying->Tree()->RowSeq(ARow) == FPlayingSeq;
    // The row leaves the list and the music stops before anything that can
    // show a message box: timers keep running inside the box, and must not
    // find the same plan finishing again.
    FVSTPlaying->DeleteRow(ARow);
    TPlayProof proof;
    if (wasPlaying) {
        FPlayingSeq = 0;
        tmrHeardEnd->stop();
        const QString heardAt = HeardAt();
        StopMusic();
        if (FStartedMs > 0) {
            proof = ProofOfPlay(FStartedMs, FDueMs,
                                AHeardToMs > 0 ? AHeardToMs : FSchedule->Clock().EpochMs());
            proof.HeardAt = heardAt;
        }
        FStartedMs = 0;
    }
    FEnded.append({plan, AStatus, FSchedule->Clock().Now(), proof});
}

void TPlayback::RecordEnded()
{
    if (FEnded.isEmpty())
        return;
    const QList<TEnded> ended = std::exchange(FEnded, {});
    {
        // Written together when the hold ends: many plans that failed in one
        // second cost one sync of the database, not one each.
        const TWriteQueue::THold hold(FRunLog->Writes);
        for (const TEnded &e : ended) {
            FRunLog->AddLog(e.Plan, e.Status, e.At, e.Proof);
            if (e.Plan.PlanType == cPlanTypeOnce)
                FSchedule->SetPlanStatusById(cPlanTypeOnce, FSchedule->GridOf(cPlanTypeOnce),
                                             e.Plan.ID, e.Status);
        }
    }
    // The entries are written or kept with the others; the note is that of
    // the plan that plays now, if one does.
    if (!PlayingNote.isEmpty() && FPlayingSeq == 0)
        QFile::remove(PlayingNote);
    // The plans have ended whatever the view can show of them; entries kept
    // for later are shown once they are written.
    if (FRunLog->HasKeptWrites())
        return;
    try {
        FRunLog->ShowLog(true);
    } catch (const EAppError &e) {
        Report(e.Message());
    }
}

void TPlayback::SetButtons(bool APlay, bool APause, bool AStop)
{
    FPlayEnabled = APlay;
    FPauseEnabled = APause;
    FStopEnabled = AStop;
    emit DisplayChanged();
}

TPlayProof ProofOfPlay(qint64 AStartedMs, qint64 ADueMs, qint64 AEndedMs)
{
    TPlayProof proof;
    proof.StartTime = QDateTime::fromMSecsSinceEpoch(AStartedMs)
                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // To the nearest second: music ends a buffer before the sound card has
    // played it, and a 10-second bell should not read 00:00:09.
    const qint64 played = qMax<qint64>(0, AEndedMs - AStartedMs);
    proof.PlayedFor = MillisecondToHHMMSS((played + 500) / 1000 * 1000);
    if (ADueMs > 0) {
        const qint64 late = AStartedMs - ADueMs;
        proof.Late = late >= cLateAfterMs ? cLateYes.arg(late / 1000) : cLateNo;
    }
    return proof;
}
