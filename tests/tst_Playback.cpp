// Playback of the playing list with real MP3 files on SDL's dummy sound
// driver; the countdown is driven tick by tick with the clock fixed.
#include "tests/EngineFixture.h"

#include "platform/Exceptions.h"

#include <QTest>
#include <QTimer>

namespace {

// One countdown tick, the clock moved on by one second first.
void CountdownTick(TEngineFixture &AF)
{
    AF.FixedClock.AdvanceMs(1000);
    AF.Playback->tmrMusicPlayTimeTimer();
}

struct TDisplay
{
    QString RemainingPlan, AllTime, RemainingTime;
    bool Play, Pause, Stop;
};
TDisplay ShownState(const TEngineFixture &AF)
{
    const TPlayback &p = *AF.Playback;
    return {p.RemainingPlan(), p.AllTime(),      p.RemainingTime(),
            p.PlayEnabled(),   p.PauseEnabled(), p.StopEnabled()};
}
} // namespace

class TestPlayback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("SDL_AUDIODRIVER", "dummy"); }

    void millisecondText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("under a second") << qint64(999) << "00:00:00";
        QTest::newRow("truncates") << qint64(205999) << "00:03:25";
        QTest::newRow("an hour less") << qint64(3599999) << "00:59:59";
        QTest::newRow("a day less") << qint64(86399999) << "23:59:59";
    }
    void millisecondText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(MillisecondToHHMMSS(ms), text);
    }

    // Music shorter than its plan ends the plan one tick after the countdown
    // reads 00:00:00; the next waiting row starts in that same tick.
    void musicShorterThanPlan()
    {
        TEngineFixture f;
        const QString id = f.AddPlan(cPlanTypeOnce, "morning", "2017-05-01", "08:00:00", "09:00:00",
                                     f.Music("tone_3s.mp3"));
        f.AddPlan(cPlanTypeDay, "second", "每天", "08:00:00", "09:00:00", f.Music("tone_10s.mp3"));
        f.LoadAll();
        f.Playback->tmrCheckPlayingTimer();
        QVERIFY(!f.Playback->Player().IsOpen());
        f.TickAt(At("08:00:00"));
        QCOMPARE(f.PlayingNames(), (QStringList{"morning", "second"}));

        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 0), cStatusPlaying);
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 1), cStatusWaiting);
        TDisplay d = ShownState(f);
        QCOMPARE(d.RemainingPlan, QStringLiteral("09:00:00"));
        QCOMPARE(d.AllTime, QStringLiteral("00:00:03"));
        QCOMPARE(d.RemainingTime, QStringLiteral("00:00:03"));
        QVERIFY(!d.Play && d.Pause && d.Stop);
        QVERIFY(f.Playback->tmrMusicPlayTime->isActive());
        QCOMPARE(f.Playback->Player().Mode(), TAudioPlayer::TMode::Playing);
        // A second check leaves the playing head alone.
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.Playback->PlayingRow(), 0);

        for (const char *left : {"00:00:02", "00:00:01", "00:00:00"}) {
            CountdownTick(f);
            QCOMPARE(f.Playback->RemainingTime(), QString::fromLatin1(left));
            QCOMPARE(f.PlayingNames().size(), 2);
        }
        CountdownTick(f);
        QCOMPARE(f.PlayingNames(), QStringList{"second"});
        QCOMPARE(f.LogEntries(), QStringList{"morning 成功完成"});
        QCOMPARE(f.PlanStatus(id), cStatusDone);
        QCOMPARE(f.Log.RowCount(), 1);
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 0), cStatusPlaying);
        d = ShownState(f);
        QCOMPARE(d.AllTime, QStringLiteral("00:00:10"));
        QCOMPARE(d.RemainingTime, QStringLiteral("00:00:10"));
        QVERIFY(!d.Play && d.Pause && d.Stop);
        QCOMPARE(f.Playback->Player().Mode(), TAudioPlayer::TMode::Playing);
        QVERIFY(f.Playback->tmrMusicPlayTime->isActive());
        // The check of the list that follows in the same second plays nothing
        // twice.
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.PlayingNames(), QStringList{"second"});
        QCOMPARE(f.Playback->RemainingTime(), QStringLiteral("00:00:10"));
        QCOMPARE(f.LogEntries(), QStringList{"morning 成功完成"});

        // The last plan ends and leaves the player closed.
        for (int i = 0; i < 11; ++i)
            CountdownTick(f);
        QCOMPARE(f.PlayingNames(), QStringList());
        d = ShownState(f);
        QCOMPARE(d.RemainingPlan, QStringLiteral("00:00:00"));
        QCOMPARE(d.AllTime, QStringLiteral("00:00:00"));
        QVERIFY(!d.Play && !d.Pause && !d.Stop);
        QVERIFY(!f.Playback->Player().IsOpen());
        QVERIFY(!f.Playback->tmrMusicPlayTime->isActive());
        QVERIFY(f.Errors.isEmpty());
    }

    // Every entry proves its play: when its music started, for how long it
    // played and whether it started after its second; a plan that never
    // started proves nothing.
    void proofOfPlay()
    {
        TEngineFixture f;
        f.AddPlan(cPlanTypeDay, "first", "每天", "08:00:00", "09:00:00", f.Music("tone_3s.mp3"));
        f.AddPlan(cPlanTypeWeek, "behind", "周一", "08:00:00", "09:00:00", f.Music("tone_10s.mp3"));
        f.AddPlan(cPlanTypeMonth, "missing", "每月 1 号", "08:00:00", "09:00:00",
                  f.Folder.Path() + "/none.mp3");
        f.LoadAll();
        f.TickAt(At("08:00:00"));
        f.FixedClock.AdvanceMs(120);
        f.Playback->tmrCheckPlayingTimer();
        for (int i = 0; i < 4; ++i)
            CountdownTick(f);
        QCOMPARE(f.PlayingNames(), (QStringList{"behind", "missing"}));
        // Stopped by the user two seconds in.
        f.FixedClock.AdvanceMs(2000);
        f.Playback->StopThisPlan(0);
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.PlayingNames(), QStringList());

        QStringList proofs;
        for (const TLogEntry &e : Store().Log.ShowLog(false, QString()))
            proofs << QStringList{e.PlanName, e.Status, e.StartTime, e.PlayedFor, e.Late}.join('|');
        // The start is when the music is heard: after the file's own
        // leading silence (24 ms in tone_3s, 55 ms in tone_10s) and half a
        // card buffer (5 ms) and the start-up (2 ms).
        QCOMPARE(proofs, (QStringList{
                             "missing|播放失败|||",
                             "behind|用户终止播放|2017-05-01 08:00:04.182|00:00:02|是，晚 4 秒",
                             "first|成功完成|2017-05-01 08:00:00.151|00:00:04|否",
                         }));
        // The grid shows the same cells.
        QCOMPARE(f.Log.GetCell(LogCell::Late, 1), QStringLiteral("是，晚 4 秒"));
        QCOMPARE(f.Log.GetCell(LogCell::StartTime, 2), QStringLiteral("2017-05-01 08:00:00.151"));
    }

    // How long music played is counted to the nearest second: its end is
    // told a buffer before the sound card has played it.
    void playedForRounds_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << qint64(0) << "00:00:00";
        QTest::newRow("a bell told 12 ms early") << qint64(9988) << "00:00:10";
        QTest::newRow("cut just after its end time") << qint64(8002) << "00:00:08";
        QTest::newRow("under half a second over") << qint64(9499) << "00:00:09";
        QTest::newRow("an hour and a half") << qint64(5400500) << "01:30:01";
    }
    void playedForRounds()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, shown);
        const qint64 start = At("08:00:00").toMSecsSinceEpoch();
        QCOMPARE(ProofOfPlay(start, start, start + ms).PlayedFor, shown);
    }

    // Music its end time would cut fades out in the seconds before it;
    // music that ends by itself first, or a fade of 0, is left alone.
    void fadeBeforeEndTime_data()
    {
        QTest::addColumn<QString>("music");
        QTest::addColumn<int>("fadeMs");
        QTest::addColumn<int>("fadingFromTick"); // -1: never
        QTest::newRow("cut by its end time") << "tone_10s.mp3" << 3000 << 2;
        QTest::newRow("a one-second fade") << "tone_10s.mp3" << 1000 << 4;
        QTest::newRow("fade off") << "tone_10s.mp3" << 0 << -1;
        QTest::newRow("music ends first") << "tone_3s.mp3" << 3000 << -1;
    }
    void fadeBeforeEndTime()
    {
        QFETCH(QString, music);
        QFETCH(int, fadeMs);
        QFETCH(int, fadingFromTick);
        TEngineFixture f;
        f.Playback->FadeOutMs = fadeMs;
        f.AddPlan(cPlanTypeDay, "bell", "每天", "08:00:00", "08:00:05", f.Music(music));
        f.LoadAll();
        f.TickAt(At("08:00:00"));
        f.Playback->tmrCheckPlayingTimer();
        for (int tick = 1; tick <= 4; ++tick) {
            CountdownTick(f);
            const bool fading = fadingFromTick >= 0 && tick >= fadingFromTick;
            QVERIFY2(f.Playback->Player().Fading() == fading, qPrintable(QString::number(tick)));
        }
    }

    // Music longer than its plan is cut off at the plan's end time, and the
    // plan waiting behind it starts at that tick.
    void musicLongerThanPlan()
    {
        TEngineFixture f;
        f.AddPlan(cPlanTypeDay, "short plan", "每天", "08:00:00", "08:00:30",
                  f.Music("tone_40s.mp3"));
        f.AddPlan(cPlanTypeDay, "behind", "每天", "08:00:00", "09:00:00", f.Music("tone_3s.mp3"));
        f.LoadAll();
        f.TickAt(At("08:00:00"));
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.Playback->AllTime(), QStringLiteral("00:00:40"));
        int ticks = 0;
        while (f.PlayingNames().size() == 2 && ticks < 60) {
            CountdownTick(f);
            ++ticks;
        }
        QCOMPARE(ticks, 30);
        QCOMPARE(f.FixedClock.Now().time(), QTime(8, 0, 30));
        QCOMPARE(f.LogEntries(), QStringList{"short plan 成功完成"});
        QCOMPARE(f.PlayingNames(), QStringList{"behind"});
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 0), cStatusPlaying);
        QCOMPARE(f.Playback->AllTime(), QStringLiteral("00:00:03"));
    }

    // Paused past the end time, the music resumes on Play and the plan ends
    // at the next tick.
    void pausePastEndTime()
    {
        TEngineFixture f;
        f.AddPlan(cPlanTypeDay, "p", "每天", "08:00:00", "08:00:30", f.Music("tone_40s.mp3"));
        f.LoadAll();
        f.TickAt(At("08:00:00"));
        f.Playback->tmrCheckPlayingTimer();
        for (int i = 0; i < 5; ++i)
            CountdownTick(f);
        QCOMPARE(f.Playback->RemainingTime(), QStringLiteral("00:00:35"));
        f.Playback->btnPlayClick(2);
        TDisplay d = ShownState(f);
        QVERIFY(d.Play && !d.Pause && !d.Stop);
        QVERIFY(!f.Playback->tmrMusicPlayTime->isActive());
        QCOMPARE(f.Playback->Player().Mode(), TAudioPlayer::TMode::Paused);

        f.SetNow(At("08:00:40"));
        f.Playback->btnPlayClick(1);
        QCOMPARE(f.Playback->Player().Mode(), TAudioPlayer::TMode::Playing);
        QCOMPARE(f.Playback->RemainingTime(), QStringLiteral("00:00:35"));
        QCOMPARE(f.PlayingNames(), QStringList{"p"});
        CountdownTick(f);
        QCOMPARE(f.PlayingNames(), QStringList());
        QCOMPARE(f.LogEntries(), QStringList{"p 成功完成"});
    }

    // Stopping a waiting row leaves the music; stopping the head ends it.
    void stopFromTheList()
    {
        TEngineFixture f;
        const QString onceId = f.AddPlan(cPlanTypeOnce, "once", "2017-05-01", "08:00:00",
                                         "09:00:00", f.Music("tone_10s.mp3"));
        const QString dayId =
            f.AddPlan(cPlanTypeDay, "day", "每天", "08:00:00", "09:00:00", f.Music("tone_10s.mp3"));
        f.LoadAll();
        f.TickAt(At("08:00:00"));
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.PlayingNames(), (QStringList{"once", "day"}));

        f.Playback->StopThisPlan(1);
        QCOMPARE(f.PlayingNames(), QStringList{"once"});
        QCOMPARE(f.LogEntries(), QStringList{"day 用户终止播放"});
        QCOMPARE(f.PlanStatus(dayId), cStatusEnabled);
        QCOMPARE(f.Playback->Player().Mode(), TAudioPlayer::TMode::Playing);

        f.Playback->StopThisPlan(0);
        QCOMPARE(f.PlayingNames(), QStringList());
        QCOMPARE(f.LogEntries(), (QStringList{"once 用户终止播放", "day 用户终止播放"}));
        QCOMPARE(f.PlanStatus(onceId), cStatusUserStopped);
        QVERIFY(!f.Playback->Player().IsOpen());
        QCOMPARE(f.Playback->RemainingPlan(), QStringLiteral("00:00:00"));

        f.Playback->StopThisPlan(-1);
        f.Playback->StopThisPlan(0);
        QCOMPARE(f.LogEntries().size(), 2);
    }

    // Listening never cuts a plan: while one plays it does nothing; a plan
    // that falls due while the user listens takes the player over and is
    // logged for its own music.
    void listenAndPlans()
    {
        TEngineFixture f;
        f.AddPlan(cPlanTypeDay, "day", "每天", "08:00:00", "09:00:00", f.Music("tone_3s.mp3"));
        f.LoadAll();
        const QString other = f.Music("tone_10s.mp3");
        QVERIFY(f.Playback->Listen(other));
        QCOMPARE(f.Playback->Player().FileName(), other);
        f.TickAt(At("08:00:00"));
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 0), cStatusPlaying);
        QCOMPARE(f.Playback->Player().FileName(), f.Music("tone_3s.mp3"));
        QCOMPARE(f.Playback->AllTime(), QStringLiteral("00:00:03"));

        QVERIFY(!f.Playback->Listen(other));
        QCOMPARE(f.Playback->Player().FileName(), f.Music("tone_3s.mp3"));
        QCOMPARE(f.Playback->Player().Mode(), TAudioPlayer::TMode::Playing);
        QCOMPARE(f.Playback->AllTime(), QStringLiteral("00:00:03"));
        f.Playback->StopThisPlan(0);
        QCOMPARE(f.LogEntries(), QStringList{"day 用户终止播放"});
        QVERIFY(f.Playback->Listen(other));
    }

    // The stop button ends the playing plan as a user stop, so the next
    // plan starts; with no plan it only stops the music.
    void stopButton()
    {
        TEngineFixture f;
        const QString id = f.AddPlan(cPlanTypeOnce, "first", "2017-05-01", "08:00:00", "09:00:00",
                                     f.Music("tone_10s.mp3"));
        f.AddPlan(cPlanTypeDay, "next", "每天", "08:00:00", "09:00:00", f.Music("tone_3s.mp3"));
        f.LoadAll();
        f.TickAt(At("08:00:00"));
        f.Playback->tmrCheckPlayingTimer();
        f.Playback->btnPlayClick(3);
        QCOMPARE(f.PlayingNames(), QStringList{"next"});
        QCOMPARE(f.LogEntries(), QStringList{"first 用户终止播放"});
        QCOMPARE(f.PlanStatus(id), cStatusUserStopped);
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 0), cStatusPlaying);
        QCOMPARE(f.Playback->AllTime(), QStringLiteral("00:00:03"));

        // Test listening without a plan, then stop: only the music stops.
        f.Playback->StopThisPlan(0);
        f.Playback->PlayMusic(f.Music("tone_3s.mp3"));
        QVERIFY(f.Playback->Player().IsOpen());
        f.Playback->btnPlayClick(3);
        QVERIFY(!f.Playback->Player().IsOpen());
        QCOMPARE(f.LogEntries().size(), 2);
    }

    void openFailure_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing.mp3"
                                      << "文件不存在";
        QTest::newRow("not music") << "not_music.mp3"
                                   << "不是可以播放的 MP3";
        QTest::newRow("no file name") << ""
                                      << "没有指定音乐文件";
    }
    // A file that cannot be played ends its plan as failed, the plan behind
    // it starts in the same tick, and the failure is reported in Chinese
    // with the time, the plan and the file, without stopping anything.
    void openFailure()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        TEngineFixture f;
        const QString path = file == "missing.mp3" ? f.Folder.Path() + "/missing.mp3"
                             : file.isEmpty()      ? QString()
                                                   : f.Music(file);
        const QString id =
            f.AddPlan(cPlanTypeOnce, "broken", "2017-05-01", "08:00:00", "09:00:00", path);
        f.AddPlan(cPlanTypeDay, "fine", "每天", "08:00:00", "09:00:00", f.Music("tone_3s.mp3"));
        f.LoadAll();
        f.TickAt(At("08:00:00"));
        QCOMPARE(f.PlayingNames(), (QStringList{"broken", "fine"}));
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.PlayingNames(), QStringList{"fine"});
        QCOMPARE(f.LogEntries(), QStringList{"broken 播放失败"});
        QCOMPARE(f.PlanStatus(id), QStringLiteral("播放失败"));
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 0), cStatusPlaying);
        QCOMPARE(f.Playback->Player().Mode(), TAudioPlayer::TMode::Playing);
        QCOMPARE(f.Errors.size(), 1);
        const QString error = f.Errors[0];
        QVERIFY2(error.startsWith("08:00:00  一次性定时播放【broken】"), qPrintable(error));
        QVERIFY2(error.contains("无法播放音乐文件") && error.contains(reason), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
    }

    // An end time that cannot be read neither freezes the countdown nor
    // ends the plan: its music plays to the end, and it is reported once.
    void badEndTime_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("unreadable")
            << "25:00:00" << cMsgBadEndTime.arg(cPlanTypeDay, "late end", "25:00:00");
        QTest::newRow("before the begin")
            << "07:59:00"
            << cMsgPlanEndNotAfterBegin.arg(cPlanTypeDay, "late end", "07:59:00", "08:00:00");
        QTest::newRow("at the begin")
            << "08:00:00"
            << cMsgPlanEndNotAfterBegin.arg(cPlanTypeDay, "late end", "08:00:00", "08:00:00");
    }
    void badEndTime()
    {
        QFETCH(QString, end);
        QFETCH(QString, message);
        TEngineFixture f;
        f.AddPlan(cPlanTypeDay, "late end", "每天", "08:00:00", end, f.Music("tone_3s.mp3"));
        f.AddPlan(cPlanTypeWeek, "next", "周一", "08:00:00", "09:00:00", f.Music("tone_0_5s.mp3"));
        f.LoadAll();
        f.TickAt(At("08:00:00"));
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.Playback->AllTime(), QStringLiteral("00:00:03"));
        for (int i = 0; i < 3; ++i)
            CountdownTick(f);
        QCOMPARE(f.Playback->RemainingTime(), QStringLiteral("00:00:00"));
        QCOMPARE(f.LogEntries(), QStringList{});
        CountdownTick(f);
        QCOMPARE(f.LogEntries(), QStringList{"late end 成功完成"});
        QCOMPARE(f.Errors, QStringList{message});
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 0), cStatusPlaying);
    }

    // The display may be sorted; the plan being played stays the one that
    // finishes and is logged.
    void sortedQueue()
    {
        TEngineFixture f;
        f.AddPlan(cPlanTypeDay, "a first", "每天", "08:00:00", "09:00:00",
                  f.Music("tone_0_5s.mp3"));
        f.AddPlan(cPlanTypeWeek, "b second", "周一", "08:00:00", "09:00:00",
                  f.Music("tone_3s.mp3"));
        f.AddPlan(cPlanTypeMonth, "c third", "每月 1 号", "08:00:00", "09:00:00",
                  f.Music("tone_3s.mp3"));
        f.LoadAll();
        f.TickAt(At("08:00:00"));
        for (int c = 0; c < PlanCell::Count; ++c)
            f.PlayingModel.AddColumn(QString::number(c), 50, true);
        // Sort by name, descending: c, b, a.
        f.PlayingModel.HeaderClick(PlanCell::PlanName, Qt::LeftButton);
        QCOMPARE(f.PlayingNames(), (QStringList{"c third", "b second", "a first"}));
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 2), cStatusPlaying);
        QCOMPARE(f.Playback->AllTime(), QStringLiteral("00:00:00"));
        CountdownTick(f);
        QCOMPARE(f.LogEntries(), QStringList{"a first 成功完成"});
        QCOMPARE(f.PlayingNames(), (QStringList{"c third", "b second"}));
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 1), cStatusPlaying);
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 0), cStatusWaiting);
    }

    // A one-time plan left playing by the last run starts again.
    void restoredPlayingHead()
    {
        TEngineFixture f;
        const QString id =
            f.AddPlan(cPlanTypeOnce, "restored", "2017-05-01", "08:00:00", "09:00:00",
                      f.Music("tone_3s.mp3"), cNoLimit, cNoLimit, cStatusPlaying);
        f.SetNow(At("08:30:00"));
        f.LoadAll();
        QCOMPARE(f.PlayingNames(), QStringList{"restored"});
        f.Playback->tmrCheckPlayingTimer();
        QCOMPARE(f.Playback->Player().Mode(), TAudioPlayer::TMode::Playing);
        for (int i = 0; i < 4; ++i)
            CountdownTick(f);
        QCOMPARE(f.PlanStatus(id), cStatusDone);
    }
};

QTEST_GUILESS_MAIN(TestPlayback)
#include "tst_Playback.moc"
