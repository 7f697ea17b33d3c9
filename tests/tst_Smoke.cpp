// The real program in a prepared program folder: a one-time plan due a few
// seconds after start plays and leaves its log entry.
#include "core/DataStore.h"
#include "tests/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>

namespace {

// A program folder with the executable copied in, and music under a path
// with blanks, a quote and Chinese.
struct TProgram
{
    TProgramFolder Folder;
    QString Exe = Folder.Path() + "/TimingPlayMusic";
    QString MusicDir = Folder.Path() + "/上课 铃's";

    TProgram()
    {
        QFile::copy(QStringLiteral(TPM_PROGRAM_EXE), Exe);
        QFile::setPermissions(Exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(MusicDir);
    }
    QString Music(const QString &AFile, const QString &AName) const
    {
        const QString target = MusicDir + '/' + AName;
        QFile::copy(QStringLiteral(TPM_TEST_DATA_DIR) + '/' + AFile, target);
        return target;
    }
    // A plan (one-time unless AType says otherwise) due ASeconds from now,
    // ending a minute later; its due second.
    QDateTime AddPlan(const QString &AName, int ASeconds, const QString &AMusic,
                      const QString &AType = cPlanTypeOnce) const
    {
        const QDateTime due = QDateTime::currentDateTime().addSecs(ASeconds);
        const QDateTime end = due.addSecs(60);
        const QString playDate =
            AType == cPlanTypeOnce ? due.date().toString("yyyy-MM-dd") : cPlayDateDaily;
        Store().Plans.AddPlan(TPlan{"", AType, "", AName, playDate, due.time().toString("HH:mm:ss"),
                                    end.time().toString("HH:mm:ss"), AMusic, cNoLimit, cNoLimit});
        return due;
    }
    void Start(QProcess &AProcess) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SDL_AUDIODRIVER", "dummy");
        AProcess.setProcessEnvironment(env);
        AProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        AProcess.start(Exe, {});
    }
};

// The log as "name status", oldest first.
QStringList Log()
{
    QStringList entries;
    for (auto table = Store().Database.Query(TSql().Add("select * from tb_Log order by ID"));
         !table->Eof(); table->Next())
        entries << table->FieldAsString("PlanName") + ' ' + table->FieldAsString("Status");
    return entries;
}

QString Status(const QString &AName)
{
    auto table =
        Store().Database.Query(TSql().Add("select Status from tb_Plan where PlanName = ?", AName));
    return table->Eof() ? QString() : table->FieldAsString("Status");
}

bool NearMidnight()
{
    return QDateTime::currentDateTime().addSecs(90).date() != QDate::currentDate();
}

} // namespace

class TestSmoke : public QObject
{
    Q_OBJECT
private slots:
    // Nobody at the screen: the box about the missing file stays open, and
    // the plan two seconds later still plays and is logged.
    void failureDoesNotStopTheDay()
    {
        if (NearMidnight())
            QSKIP("too close to midnight");
        TProgram p;
        p.AddPlan("缺文件", 4, p.MusicDir + "/不存在.mp3");
        p.AddPlan("铃声", 6, p.Music("tone_0_5s.mp3", "bell.mp3"));
        QProcess program;
        p.Start(program);
        QVERIFY(program.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(Status("铃声") == cStatusDone, 20000);
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(Log(), (QStringList{"缺文件 播放失败", "铃声 成功完成"}));
    }

    // Two starts at once on one program folder: one scheduler, one log
    // entry per plan; the later start ends by itself.
    void twoStartsOneScheduler()
    {
        if (NearMidnight())
            QSKIP("too close to midnight");
        TProgram p;
        p.AddPlan("一次", 4, p.Music("tone_0_5s.mp3", "bell.mp3"));
        QProcess first, second;
        p.Start(first);
        p.Start(second);
        QVERIFY(first.waitForStarted(5000));
        QVERIFY(second.waitForStarted(5000));
        // One of the two gives way within seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning, 10000);
        QProcess &ended = first.state() == QProcess::NotRunning ? first : second;
        QProcess &running = first.state() == QProcess::NotRunning ? second : first;
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ended.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(Status("一次") == cStatusDone, 20000);
        // A third start later finds the first one too.
        QProcess third;
        p.Start(third);
        QVERIFY(third.waitForFinished(10000));
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(running.state(), QProcess::Running);
        running.terminate();
        QVERIFY(running.waitForFinished(5000));
        QCOMPARE(Log(), QStringList{"一次 成功完成"});
    }

    // Killed in the middle of a plan (kill -9, a power cut): the next start
    // takes over the lock, keeps every row, and plays the one-time plan left
    // waiting again.
    void killedMidPlan()
    {
        if (NearMidnight())
            QSKIP("too close to midnight");
        TProgram p;
        p.AddPlan("之前", 3, p.Music("tone_0_5s.mp3", "first.mp3"));
        p.AddPlan("中断", 6, p.Music("tone_3s.mp3", "long.mp3"));
        QProcess program;
        p.Start(program);
        QVERIFY(program.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(Status("中断") == cStatusWaiting, 15000);
        QTest::qWait(1000);
        program.kill();
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(Log(), QStringList{"之前 成功完成"});
        QProcess again;
        p.Start(again);
        QVERIFY(again.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(Status("中断") == cStatusDone, 20000);
        QCOMPARE(again.state(), QProcess::Running);
        again.terminate();
        QVERIFY(again.waitForFinished(5000));
        // The cut play is logged too, as of its start, before the replay.
        QCOMPARE(Log(), (QStringList{"之前 成功完成", "中断 播放失败", "中断 成功完成"}));
        QVERIFY(!QFile::exists(p.Folder.DataPath() + "/Playing.json"));
    }

    // A daily plan cut by kill -9 or a power cut leaves no status behind:
    // the next start logs it from the note it left when it started, once.
    void killedMidDailyPlan()
    {
        if (NearMidnight())
            QSKIP("too close to midnight");
        TProgram p;
        const QDateTime due =
            p.AddPlan("课间", 3, p.Music("tone_3s.mp3", "long.mp3"), cPlanTypeDay);
        QProcess program;
        p.Start(program);
        QVERIFY(program.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.Folder.DataPath() + "/Playing.json"), 10000);
        program.kill();
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(Log(), QStringList());
        for (int start = 0; start < 2; ++start) {
            QProcess again;
            p.Start(again);
            QVERIFY(again.waitForStarted(5000));
            QTRY_COMPARE_WITH_TIMEOUT(Log(), QStringList{"课间 播放失败"}, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(p.Folder.DataPath() + "/Playing.json"), 5000);
            again.terminate();
            QVERIFY(again.waitForFinished(5000));
        }
        const QList<TLogEntry> log = Store().Log.ShowLog(false, "");
        QCOMPARE(log.value(0).StartTime.left(19), due.toString("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(log.value(0).CreateTime, due.toString("yyyy-MM-dd HH:mm:ss"));
    }

    // Ended while another program holds the database: the entry the plan
    // left waits in a file beside it and is written at the next start, once.
    void endedWithHeldWrites()
    {
        if (NearMidnight())
            QSKIP("too close to midnight");
        TProgram p;
        const QDateTime due =
            p.AddPlan("课间", 3, p.Music("tone_0_5s.mp3", "bell.mp3"), cPlanTypeDay);
        const QString journal = p.Folder.DataPath() + "/PendingWrites.json";
        QProcess program;
        p.Start(program);
        QVERIFY(program.waitForStarted(5000));
        auto other = std::make_unique<TSqliteDatabase>(p.Folder.DbFile(), cDefaultDbKey.toUtf8());
        other->ExecSQL(TSql().Add("begin immediate"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(journal), 15000);
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        other.reset();
        QCOMPARE(Log(), QStringList());
        QVERIFY(QFile::exists(journal));
        QProcess again;
        p.Start(again);
        QVERIFY(again.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(Log(), QStringList{"课间 成功完成"}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(journal), 5000);
        again.terminate();
        QVERIFY(again.waitForFinished(5000));
        QCOMPARE(Log(), QStringList{"课间 成功完成"});
    }

    // The system asks the program to end (logout, shutdown, its own timed
    // shutdown) while a daily plan plays: it ends in order, the cut plan is
    // logged as stopped, and nothing is asked of anybody.
    void endedBySignalMidPlan_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void endedBySignalMidPlan()
    {
        QFETCH(int, signal);
        if (NearMidnight())
            QSKIP("too close to midnight");
        TProgram p;
        const QDateTime due =
            p.AddPlan("课间", 3, p.Music("tone_3s.mp3", "long.mp3"), cPlanTypeDay);
        QProcess program;
        p.Start(program);
        QVERIFY(program.waitForStarted(5000));
        QTest::qWait(int(QDateTime::currentDateTime().msecsTo(due)) + 1000);
        QCOMPARE(Log(), QStringList());
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(Log(), QStringList{"课间 用户终止播放"});
    }

    void planPlaysAndIsLogged()
    {
        TProgramFolder folder;
        const QString exe = folder.Path() + "/TimingPlayMusic";
        QVERIFY(QFile::copy(QStringLiteral(TPM_PROGRAM_EXE), exe));
        QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString musicDir = folder.Path() + "/上课 铃's";
        QVERIFY(QDir().mkpath(musicDir));
        const QString music = musicDir + "/bell.mp3";
        QVERIFY(QFile::copy(QStringLiteral(TPM_TEST_DATA_DIR "/tone_0_5s.mp3"), music));

        const QDateTime due = QDateTime::currentDateTime().addSecs(4);
        const QDateTime end = due.addSecs(60);
        if (end.date() != QDate::currentDate())
            QSKIP("too close to midnight");
        const TPlan plan{"",
                         cPlanTypeOnce,
                         "",
                         "smoke 'test'",
                         due.date().toString("yyyy-MM-dd"),
                         due.time().toString("HH:mm:ss"),
                         end.time().toString("HH:mm:ss"),
                         music,
                         cNoLimit,
                         cNoLimit};
        QVERIFY(Store().Plans.AddPlan(plan));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SDL_AUDIODRIVER", "dummy");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(exe, {});
        QVERIFY(program.waitForStarted(5000));

        // The log entry is written first, the plan's final status right
        // after it.
        QString logged;
        QString status;
        for (int i = 0; i < 100 && status != cStatusDone; ++i) {
            QTest::qWait(200);
            const QList<TLogEntry> log = Store().Log.ShowLog(false, "");
            if (!log.isEmpty())
                logged = log[0].PlanName + ' ' + log[0].Status + ' ' + log[0].MusicUrl;
            status = Store()
                         .Database.Query(TSql().Add("select Status from tb_Plan"))
                         ->FieldAsString("Status");
        }
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(logged, "smoke 'test' 成功完成 " + music);
        QCOMPARE(status, cStatusDone);
        QCOMPARE(int(Store().Log.ShowLog(false, "").size()), 1);
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_Smoke.moc"
