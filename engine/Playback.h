#pragma once

#include "core/FormatHelper.h"
#include "core/GridModel.h"
#include "core/PlanRecords.h"
#include "platform/AudioPlayer.h"
#include "platform/SnapcastStream.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

class QTimer;
class TRunLog;
class TSnapcastControl;
class TScheduler;

// A plan that could not be played ends with this status in its log entry
// and, for a one-time plan, in tb_Plan.
inline const QString cStatusPlayFailed = QStringLiteral("播放失败");
// What the user is told when a plan could not be played: the time, the plan's
// kind and name, then the reason with the file.
inline const QString cMsgPlanFailed = QStringLiteral("%1  %2【%3】\r%4");
inline const QString cMsgDeviceLost =
    QStringLiteral("音频设备在播放中停止工作，这个计划没有播完。\r\r请检查声卡或音响的连接；下一个"
                   "计划会重新打开音频设备。");
// The chosen sound output could not be opened; the default one plays.
inline const QString cMsgOutputMissing =
    QStringLiteral("%1  找不到所选的声音输出“%2”，已改用系统默认的声音输出播放。\r\r请检查音响是否"
                   "连接好，或在【系统设置】中重新选择声音输出。\r\r(详细信息: %3)");
// Where a plan was heard: this computer's own output, or the buildings of
// the network broadcast.
inline const QString cHeardLocal = QStringLiteral("本机");
inline const QString cHeardNetwork = QStringLiteral("网络广播：");
inline const QString cHeardBuildingsUnknown = QStringLiteral("楼宇情况不明");
inline const QString cHeardFellBack = QStringLiteral("；服务器中断，改由本机播放");
inline const QString cMsgBadEndTime =
    QStringLiteral("%1【%2】的结束时间“%3”不是有效的时间，这个计划的音乐将播放到结束为止。");
inline const QString cMsgPlanEndNotAfterBegin = QStringLiteral(
    "%1【%2】的结束时间 %3 不晚于开始时间 %4，这个计划的音乐将播放到结束为止。请修改这个计划。");

// Playback of the playing list: starts the plan at its head, counts its
// music down and finishes it when the music has run out or its end time has
// come, logging every plan that ends.
//
// The head is the row added first; the grid may be shown in another order.
// How long music cut at its end time fades out, unless set otherwise.
constexpr int cDefaultFadeOutMs = 3000;

class TPlayback : public QObject
{
    Q_OBJECT
public:
    TPlayback(TVirtualTreeAdapter *AFVSTPlaying, TScheduler *ASchedule, TRunLog *ARunLog,
              QObject *AParent = nullptr);
    ~TPlayback() override;

    // The countdown timer, 1000 ms, running only while music plays.
    QTimer *tmrMusicPlayTime;
    // Started (0 ms, once) when a check of the list stopped before its end
    // to let the window breathe; its shot goes on with tmrCheckPlayingTimer.
    QTimer *tmrMoreHeads;
    TAudioPlayer &Player() { return FPlayer; }
    // Plays through the network audio server ASettings name, or on this
    // computer's output when they are switched off. Music that plays keeps
    // its way.
    void SetNetwork(const TSnapcastSettings &ASettings);
    // Told when the network server has been reached (true) or cannot be
    // reached or has stopped taking the music (false, with why), on this
    // object's thread.
    std::function<void(bool AUp, const QString &AReason)> OnNetworkChanged;

    // What the side panel shows: the countdown lives in RemainingTime.
    const QString &RemainingPlan() const { return FRemainingPlan; }
    const QString &AllTime() const { return FAllTime; }
    const QString &RemainingTime() const { return FRemainingTime; }
    bool PlayEnabled() const { return FPlayEnabled; }
    bool PauseEnabled() const { return FPauseEnabled; }
    bool StopEnabled() const { return FStopEnabled; }

    // Starts the head of the playing list when it waits.
    void tmrCheckPlayingTimer();
    // tmrMoreHeads' shot: goes on with the list, unless the scheduler is in
    // the middle of a tick (its hold would gather every write until its
    // end); then a little later.
    void ContinueChecking();
    // Plays AMusicUrl, or resumes when the player is paused.
    void PlayMusic(const QString &AMusicUrl);
    void PauseMusic();
    void StopMusic();
    // Plays AMusicUrl to listen to it, unless a plan plays: then nothing
    // happens and the answer is false. A plan that falls due while it plays
    // takes the player over.
    bool Listen(const QString &AMusicUrl);
    // The countdown tick and the end of a plan.
    void tmrMusicPlayTimeTimer();
    // Ends the plan at ARow as stopped by the user.
    void StopThisPlan(int ARow);
    // Gets the music that starts next ready: that of the row waiting behind
    // the one playing, or else ADueMusic (the plan due next), with the
    // device open for it.
    void Prepare(const QString &ADueMusic);
    // Music is open or plans are in the playing list.
    bool Busy() const;
    // Whether the plan playing waits only for the buildings to have heard
    // its music, and they will have by AMs (ms since the epoch), with no
    // plan waiting behind it: a plan due then can start ahead of its second.
    bool HeardWholeBy(qint64 AMs) const;
    // The play, pause and stop buttons by their Tag 1, 2, 3.
    void btnPlayClick(int ATag);
    // Position of the row being played, -1 when none is.
    int PlayingRow() const;
    // Whether a plan ends as soon as its music has run out (the countdown
    // and the end time end it otherwise). Off only where a test moves the
    // clock itself and the music would end in real time.
    bool FinishOnMusicEnd = true;
    // Music cut at its plan's end time fades out over this long before it,
    // so it ends at the end time; 0 cuts it. Music that ends by itself
    // before is not touched.
    int FadeOutMs = cDefaultFadeOutMs;
    // Where the plan that plays is noted while it plays (see Journal.h);
    // none when empty.
    QString PlayingNote;
    // The buildings of the network broadcast, for the proof of where a plan
    // was heard; none when null.
    TSnapcastControl *Buildings = nullptr;
    // Where the failures of unattended playback are reported; never a box
    // that waits.
    std::function<void(const QString &AMessage)> OnError;

signals:
    void DisplayChanged();
    // The plan playing has begun to wait for the buildings to hear its
    // music: the next plan may start ahead of its second after all.
    void WaitingUntilHeard();

private:
    // The network went away: music started ahead for it and not yet heard
    // is started again on this computer, to be heard on its second.
    void NetworkLost();
    void StartTakenBack();

    // Starts music taken back from the network on the local output.
    QTimer *tmrLocalStart;
    // Music that has gone to the network whole before the buildings have
    // heard it all (a bell shorter than the network's lead): its plan ends
    // when they have, at this timer, so that music lost with the server
    // before it was heard is started again here. A plan waiting behind it
    // ends it at once, so as to start on its own second.
    QTimer *tmrHeardEnd;
    quint64 FHeardEndSeq = 0;
    qint64 FHeardEndMs = 0;
    bool WaitUntilHeard();
    void HeardEnded();
    // A plan that has left the playing list, waiting to be written.
    struct TEnded
    {
        TPlan Plan;
        QString Status;
        QDateTime At;
        TPlayProof Proof;
    };
    // Where the music playing now is heard, as the log keeps it.
    QString HeardAt() const;
    // Takes the plan at ARow out of the playing list and logs it with
    // AStatus; stops the music when it was the one playing.
    void FinishPlan(int ARow, const QString &AStatus);
    // The first half of FinishPlan: the row leaves the list and its music
    // stops; the writes wait for RecordEnded, so a plan behind it can start
    // first.
    // AHeardToMs, when set, is when the buildings will have heard all of
    // its music (it has gone to the network whole): the proof says so.
    void EndPlan(int ARow, const QString &AStatus, qint64 AHeardToMs = 0);
    // Writes the log entries and statuses of the plans ended, in order.
    void RecordEnded();
    // Ends the playing plan at ARow as played and starts the one behind it.
    void EndAndGoOn(int ARow);
    // The music of the playing plan has run out.
    void MusicRanOut();
    // The row added after AHeadSeq's that waits to be played, -1 for none.
    int NextWaitingRow() const;
    void SetButtons(bool APlay, bool APause, bool AStop);
    // Starts the head when it waits; true when it could not be played and
    // has ended, so the next one may start.
    bool StartHead();
    // Ends the plan at ARow as failed and says why, with the time and plan.
    void FailPlan(int ARow, const QString &AReason);
    // Notes APlan, just started, in PlayingNote.
    void NotePlaying(const TPlan &APlan);
    void Report(const QString &AMessage);
    // Once per plan and end time: the end time cannot be read, or (with
    // ANotAfterBegin) is not after the begin time.
    void ReportBadEndTime(int ARow, bool ANotAfterBegin);

    TVirtualTreeAdapter *FVSTPlaying;
    TScheduler *FSchedule;
    TRunLog *FRunLog;
    // Before the player: it outlives the player's last use of it.
    std::unique_ptr<TSnapcastStream> FStream;
    TAudioPlayer FPlayer;
    quint64 FPlayingSeq = 0;
    QString FRemainingPlan;
    QString FAllTime;
    QString FRemainingTime;
    bool FPlayEnabled = false;
    bool FPauseEnabled = false;
    bool FStopEnabled = false;
    QSet<QString> FReportedEndTimes;
    QList<TEnded> FEnded;
    // Starts the fade-out of music that would still play at its plan's end
    // time, so that it ends there.
    void FadeBeforeEnd(const QTime &AEndTime);
    // When the head's music started, and the second it was due; 0 while no
    // plan's music has started.
    qint64 FStartedMs = 0;
    // How long the playing plan has been paused, and since when it is.
    qint64 FPausedMs = 0;
    qint64 FPausedAtMs = 0;
    qint64 FDueMs = 0;
};

// A plan whose music started this long after its second started late.
constexpr qint64 cLateAfterMs = 1000;
inline const QString cLateNo = QStringLiteral("否");
inline const QString cLateYes = QStringLiteral("是，晚 %1 秒");
// The proof of play of music started at AStartedMs for a plan due at ADueMs
// (0: none known) that ended at AEndedMs, all milliseconds since the epoch.
TPlayProof ProofOfPlay(qint64 AStartedMs, qint64 ADueMs, qint64 AEndedMs);
