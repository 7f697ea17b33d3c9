// Plans started on their second: the shot aimed at the next due second, the
// music got ready before it, the regular check as the safety net, and the
// device closed when idle. The clock is fixed and moved by the tests; the
// shot's timeout is called by hand, as the timer would.
#include "tests/EngineFixture.h"

#include "engine/StartTimer.h"

#include <QTest>
#include <QTimer>

namespace {

struct TStartFixture : TEngineFixture
{
    TStartTimer Start{Schedule, *Playback, &Writes};

    // The shot as the timer gives it, at ATime.
    void ShotAt(const QString &ATime)
    {
        SetNow(At(ATime));
        Start.ShotFired();
    }
    // The regular check at ATime.
    void CheckAt(const QString &ATime)
    {
        SetNow(At(ATime));
        Start.CheckPlans();
    }
    TAudioPlayer &Player() { return Playback->Player(); }
};

} // namespace

class TestStartTimer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("SDL_AUDIODRIVER", "dummy"); }

    void aim_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("plan");
        // Plans of the test day (a Monday): a disabled one at 08:00:00, a
        // weekly one for Tuesdays at 08:00:05, a one-time plan at 08:00:10,
        // a daily one at 08:00:10 and one at 08:00:20.
        QTest::newRow("disabled and other days passed over") << "07:00:00" << false << "08:00:10"
                                                             << "一次";
        QTest::newRow("seconds passed are not aimed at") << "08:00:15" << false << "08:00:20"
                                                         << "每天二";
        QTest::newRow("holiday: one-time plans only") << "07:00:00" << true << "08:00:10"
                                                      << "一次";
        QTest::newRow("holiday, one-time plan passed") << "08:00:15" << true << ""
                                                       << "";
        QTest::newRow("nothing more today") << "08:00:21" << false << ""
                                            << "";
    }
    // The shot is aimed at the moment to get ready for the next second a
    // plan is due, then at that second; with nothing more due, at the next
    // day.
    void aim()
    {
        QFETCH(QString, now);
        QFETCH(bool, holiday);
        QFETCH(QString, due);
        QFETCH(QString, plan);
        TStartFixture f;
        f.AddPlan(cPlanTypeDay, "关闭", "每天", "08:00:00", "09:00:00", f.Music("tone_3s.mp3"),
                  cNoLimit, cNoLimit, cStatusDisabled);
        f.AddPlan(cPlanTypeWeek, "周二", "周二", "08:00:05", "09:00:00", f.Music("tone_3s.mp3"));
        f.AddPlan(cPlanTypeDay, "每天一", "每天", "08:00:10", "09:00:00", f.Music("tone_10s.mp3"));
        f.AddPlan(cPlanTypeOnce, "一次", DateToStr(cTestDay), "08:00:10", "09:00:00",
                  f.Music("tone_3s.mp3"));
        f.AddPlan(cPlanTypeDay, "每天二", "每天", "08:00:20", "09:00:00", f.Music("tone_0_5s.mp3"));
        if (holiday)
            f.AddHoliday("假", DateToStr(cTestDay), DateToStr(cTestDay));
        f.LoadAll();
        f.CheckAt(now);

        if (due.isEmpty()) {
            // Looks again when the next day's first seconds come into view.
            QCOMPARE(
                f.Start.AimedAt(),
                QDateTime(cTestDay.addDays(1), QTime(0, 0)).addMSecs(-TScheduler::cLookAcrossMs));
            QVERIFY(!f.Player().DeviceOpen());
            return;
        }
        const QDateTime ready = At(due).addMSecs(-TStartTimer::cPrepareMs);
        if (At(now) < ready) {
            QCOMPARE(f.Start.AimedAt(), ready);
            QCOMPARE(f.Start.tmrShot->interval(), int(At(now).msecsTo(ready)));
            QVERIFY(!f.Player().DeviceOpen());
            f.ShotAt(ready.time().toString("HH:mm:ss"));
        }
        // Ready: the device open, the first plan's music loaded.
        QCOMPARE(f.Start.AimedAt(), At(due));
        QVERIFY(f.Start.tmrShot->isActive());
        QVERIFY(f.Start.tmrShot->timerType() == Qt::PreciseTimer);
        QVERIFY(f.Player().DeviceOpen());
        QVERIFY(!f.Player().PreloadedFile().isEmpty());
        QCOMPARE(f.Playback->PlayingRow(), -1);

        // The shot plays the plan at once, with no check of the list.
        f.SetNow(At(due).addMSecs(1));
        f.Start.ShotFired();
        QCOMPARE(f.Playing.GetCell(PlanCell::PlanName, f.Playback->PlayingRow()), plan);
        QCOMPARE(f.Player().Mode(), TAudioPlayer::TMode::Playing);
        QVERIFY(f.Player().PreloadedFile() != f.Player().FileName());
        QVERIFY(f.Errors.isEmpty());
    }

    // A shot that comes before its second (the system clock slewed) is
    // aimed again at what is left and plays nothing early.
    void earlyShot()
    {
        TStartFixture f;
        f.AddPlan(cPlanTypeDay, "铃", "每天", "08:00:00", "09:00:00", f.Music("tone_3s.mp3"));
        f.LoadAll();
        f.CheckAt("07:59:58");
        // The shot is aimed ahead of the second by what the output takes to
        // sound (the file's leading silence, half a card buffer).
        const int lead = f.Player().StartLeadMs();
        QVERIFY(lead > 0 && lead < 100);
        f.SetNow(At("08:00:00").addMSecs(-lead - 3));
        f.Start.ShotFired();
        QVERIFY(f.PlayingNames().isEmpty());
        QCOMPARE(f.Start.AimedAt(), At("08:00:00"));
        QCOMPARE(f.Start.tmrShot->interval(), 3);
        f.ShotAt("08:00:00");
        QCOMPARE(f.PlayingNames(), QStringList{"铃"});
    }

    // A plan due at midnight starts ahead of it, on the day before: it is
    // queued once, heard on the new day's first second and not logged late.
    void aheadOfMidnight()
    {
        TStartFixture f;
        f.AddPlan(cPlanTypeDay, "午夜", "每天", "00:00:00", "00:01:00", f.Music("tone_3s.mp3"));
        f.LoadAll();
        f.CheckAt("23:59:30");
        const QDateTime midnight(cTestDay.addDays(1), QTime(0, 0));
        // Nothing more today: looked at again 20 s before midnight, which
        // sees the plan and aims at getting it ready, then at its second.
        QCOMPARE(f.Start.AimedAt(), At("23:59:40"));
        f.ShotAt("23:59:40");
        QCOMPARE(f.Start.AimedAt(), At("23:59:57"));
        QVERIFY(!f.Player().DeviceOpen());
        f.ShotAt("23:59:57");
        QCOMPARE(f.Start.AimedAt(), midnight);
        QVERIFY(!f.Player().PreloadedFile().isEmpty());
        const int lead = f.Player().StartLeadMs();
        f.SetNow(midnight.addMSecs(-lead));
        f.Start.ShotFired();
        QCOMPARE(f.PlayingNames(), QStringList{"午夜"});
        // The last ticks of the old day and the first of the new queue it
        // no second time.
        for (const int ms : {-lead / 2, 0, 400, 1000}) {
            f.SetNow(midnight.addMSecs(ms));
            f.Start.CheckPlans();
        }
        QCOMPARE(f.PlayingNames(), QStringList{"午夜"});
        f.Playback->StopThisPlan(0);
        f.Playback->tmrCheckPlayingTimer();
        const QList<TLogEntry> log = Store().Log.ShowLog(false, QString());
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].Late, QStringLiteral("否"));
        QVERIFY2(log[0].StartTime.startsWith(midnight.toString("yyyy-MM-dd HH:mm:ss")),
                 qPrintable(log[0].StartTime));
    }

    // After a plan started ahead of its second, the clock set back (an
    // hour, or a day) makes the seconds before it due again: the shot is
    // aimed at the next of them, not past the second started ahead.
    void clockSetBackAfterAStartAhead_data()
    {
        QTest::addColumn<int>("backDays");
        QTest::newRow("an hour") << 0;
        QTest::newRow("a day") << 1;
    }
    void clockSetBackAfterAStartAhead()
    {
        QFETCH(int, backDays);
        TStartFixture f;
        f.AddPlan(cPlanTypeDay, "早", "每天", "08:00:00", "08:30:00", f.Music("tone_3s.mp3"));
        f.AddPlan(cPlanTypeDay, "晚", "每天", "09:00:00", "09:30:00", f.Music("tone_3s.mp3"));
        f.LoadAll();
        f.CheckAt("08:59:58");
        f.SetNow(At("09:00:00").addMSecs(-f.Player().StartLeadMs()));
        f.Start.ShotFired();
        QCOMPARE(f.PlayingNames(), QStringList{"晚"});
        f.Playback->StopThisPlan(0);
        f.Playback->tmrCheckPlayingTimer();
        f.SetNow(QDateTime(cTestDay.addDays(-backDays), QTime(7, 59, 58)));
        f.Start.CheckPlans();
        QCOMPARE(f.Start.AimedAt(), QDateTime(cTestDay.addDays(-backDays), QTime(8, 0, 0)));
    }

    void shotAndCheck_data()
    {
        QTest::addColumn<QStringList>("events");
        // "shot" or "check" at a time of the due second (ms).
        QTest::newRow("missed shot, the check plays it") << QStringList{"check 300", "check 633"};
        QTest::newRow("shot, then the checks") << QStringList{"shot 1", "check 300", "check 633"};
        QTest::newRow("check first, then a late shot")
            << QStringList{"check 100", "shot 101", "check 433"};
        QTest::newRow("two shots") << QStringList{"shot 1", "shot 2"};
    }
    // Whichever finds the second first plays its plans; nothing is queued
    // or played twice, and each plan is logged once.
    void shotAndCheck()
    {
        QFETCH(QStringList, events);
        TStartFixture f;
        const QString id = f.AddPlan(cPlanTypeOnce, "一次", DateToStr(cTestDay), "08:00:00",
                                     "09:00:00", f.Music("tone_3s.mp3"));
        f.AddPlan(cPlanTypeDay, "每天", "每天", "08:00:00", "09:00:00", f.Music("tone_3s.mp3"));
        f.LoadAll();
        f.CheckAt("07:59:58");
        for (const QString &event : events) {
            const QStringList parts = event.split(' ');
            f.SetNow(At("08:00:00").addMSecs(parts[1].toInt()));
            if (parts[0] == "shot")
                f.Start.ShotFired();
            else
                f.Start.CheckPlans();
            QCOMPARE(f.PlayingNames(), (QStringList{"一次", "每天"}));
            QCOMPARE(f.Playback->PlayingRow(), 0);
        }
        QCOMPARE(f.Player().Mode(), TAudioPlayer::TMode::Playing);
        QCOMPARE(f.PlanStatus(id), cStatusWaiting);
        // Both end by their countdown; later checks of the day queue
        // neither again.
        for (int s = 1; s <= 10; ++s) {
            f.SetNow(At("08:00:00").addSecs(s));
            f.Playback->tmrMusicPlayTimeTimer();
            f.Start.CheckPlans();
        }
        QCOMPARE(f.PlayingNames(), QStringList());
        QCOMPARE(f.LogEntries(), (QStringList{"每天 成功完成", "一次 成功完成"}));
        QCOMPARE(f.PlanStatus(id), cStatusDone);
        QVERIFY(f.Errors.isEmpty());
    }

    void writesAfterStart_data()
    {
        QTest::addColumn<QString>("music");
        QTest::addColumn<QString>("status");
        QTest::newRow("plays") << "tone_3s.mp3" << cStatusWaiting;
        QTest::newRow("cannot be played") << "" << cStatusPlayFailed;
    }
    // The statuses a second leaves are written after its music has started,
    // in the order they came: a plan that fails at its start keeps its
    // failure, not the waiting status written for it when it was queued.
    void writesAfterStart()
    {
        QFETCH(QString, music);
        QFETCH(QString, status);
        TStartFixture f;
        const QString file =
            music.isEmpty() ? f.Folder.Path() + QStringLiteral("/没有.mp3") : f.Music(music);
        const QString id =
            f.AddPlan(cPlanTypeOnce, "一次", DateToStr(cTestDay), "08:00:00", "09:00:00", file);
        f.LoadAll();
        f.CheckAt("07:59:58");
        f.ShotAt("08:00:00");
        QVERIFY(!f.Writes.HasKept());
        QCOMPARE(f.PlanStatus(id), status);
        QCOMPARE(f.LogEntries(), music.isEmpty() ? QStringList{"一次 播放失败"} : QStringList());
        QCOMPARE(f.Errors.size(), music.isEmpty() ? 1 : 0);
        // The one-time grid no longer offers the plan that was queued.
        QCOMPARE(f.Once.RowCount(), 0);
    }

    // The device closes after a few idle seconds with nothing due soon, and
    // opens again in time for the next plan.
    void deviceClosesWhenIdle()
    {
        TStartFixture f;
        f.AddPlan(cPlanTypeDay, "早", "每天", "08:00:00", "08:00:02", f.Music("tone_10s.mp3"));
        f.AddPlan(cPlanTypeDay, "晚", "每天", "08:01:00", "09:00:00", f.Music("tone_3s.mp3"));
        f.LoadAll();
        f.CheckAt("07:59:58");
        f.ShotAt("08:00:00");
        QCOMPARE(f.Player().Mode(), TAudioPlayer::TMode::Playing);
        f.SetNow(At("08:00:02"));
        f.Playback->tmrMusicPlayTimeTimer();
        QCOMPARE(f.PlayingNames(), QStringList());
        // Idle from here: open for a few seconds more.
        f.CheckAt("08:00:03");
        QVERIFY(f.Player().DeviceOpen());
        f.CheckAt("08:00:07");
        QVERIFY(f.Player().DeviceOpen());
        f.CheckAt("08:00:08");
        QVERIFY(!f.Player().DeviceOpen());
        // Ready again before the next plan's second.
        f.CheckAt("08:00:56");
        QVERIFY(!f.Player().DeviceOpen());
        QCOMPARE(f.Start.AimedAt(), At("08:00:57"));
        f.ShotAt("08:00:57");
        QVERIFY(f.Player().DeviceOpen());
        QCOMPARE(f.Player().PreloadedFile(), f.Music("tone_3s.mp3"));
        // Not closed while the plan is due within the moments to get ready.
        f.CheckAt("08:00:59");
        QVERIFY(f.Player().DeviceOpen());
        f.ShotAt("08:01:00");
        QCOMPARE(f.PlayingNames(), QStringList{"晚"});
        QCOMPARE(f.Player().Mode(), TAudioPlayer::TMode::Playing);
        // Paused music keeps it open however long.
        f.Playback->PauseMusic();
        f.CheckAt("08:05:00");
        f.CheckAt("08:10:00");
        QVERIFY(f.Player().DeviceOpen());
        QVERIFY(f.Errors.isEmpty());
    }

    // With the real end of the music, the plan queued behind starts as soon
    // as the music before it has run out, with no tick of the countdown;
    // the ended plan is logged after.
    void nextStartsWhenMusicEnds()
    {
        TStartFixture f;
        f.Playback->FinishOnMusicEnd = true;
        f.AddPlan(cPlanTypeDay, "短", "每天", "08:00:00", "09:00:00", f.Music("tone_0_5s.mp3"));
        f.AddPlan(cPlanTypeDay, "长", "每天", "08:00:00", "09:00:00", f.Music("tone_10s.mp3"));
        f.LoadAll();
        f.CheckAt("07:59:58");
        f.ShotAt("08:00:00");
        // Only the end of the music can end the head.
        f.Playback->tmrMusicPlayTime->stop();
        QCOMPARE(f.PlayingNames(), (QStringList{"短", "长"}));
        // The music behind the head is loaded while the head plays.
        QCOMPARE(f.Player().PreloadedFile(), f.Music("tone_10s.mp3"));
        QTRY_COMPARE_WITH_TIMEOUT(f.PlayingNames(), QStringList{"长"}, 5000);
        QCOMPARE(f.Playing.GetCell(PlanCell::Status, 0), cStatusPlaying);
        QCOMPARE(f.Player().Mode(), TAudioPlayer::TMode::Playing);
        QCOMPARE(f.LogEntries(), QStringList{"短 成功完成"});
        QCOMPARE(f.Playback->AllTime(), QStringLiteral("00:00:10"));
        QVERIFY(f.Errors.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStartTimer)
#include "tst_StartTimer.moc"
