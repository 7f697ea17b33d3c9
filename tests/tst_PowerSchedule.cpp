// The power schedule with a recording `shutdown` first on PATH; the real
// one is never run.
#include "core/FormatHelper.h"
#include "core/PlanRecords.h"
#include "engine/PowerSchedule.h"
#include "platform/Clock.h"
#include "platform/Shutdown.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

class TestPowerSchedule : public QObject
{
    Q_OBJECT

    QTemporaryDir FBin;
    QString FLog;

    // Lines the recording shutdown program wrote, waiting for AExpected.
    QStringList Recorded(int AExpected)
    {
        QStringList lines;
        for (int i = 0; i < 50; ++i) {
            QFile file(FLog);
            if (file.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= AExpected)
                break;
            QTest::qWait(100);
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        FLog = FBin.path() + "/calls.log";
        QFile script(FBin.path() + "/shutdown");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(FLog).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", (FBin.path() + ':' + qEnvironmentVariable("PATH")).toUtf8());
        // Never go on unless the recording program is the one found.
        QCOMPARE(QStandardPaths::findExecutable("shutdown"), FBin.path() + "/shutdown");
    }
    void init() { QFile::remove(FLog); }

    void commandTranslation()
    {
        QVERIFY(RunHidden(cCmdShutdown));
        QCOMPARE(Recorded(1), QStringList{"-P +1"});
        QVERIFY(RunHidden(cCmdRestart));
        QVERIFY(RunHidden(cCmdAbort));
        const QStringList lines = Recorded(3);
        QVERIFY(lines.contains("-r +1"));
        QVERIFY(lines.contains("-c"));
        QVERIFY(!RunHidden("format c:"));
    }

    void powerSlots_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QDateTime>("now");
        // Yes 1, No 0, in the order asked; -1 or none leaves the box open.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("shutdown, yes")
            << "Shutdown1=-1\nShutTime1=07:30:00\n"
            << At("07:30:00") << QList<int>{1} << QStringList{"run shutdown -s -f", "ask shutdown"};
        QTest::newRow("shutdown, no aborts")
            << "Shutdown2=1\nShutTime2=07:30:00\n"
            << At("07:30:00") << QList<int>{0}
            << QStringList{"run shutdown -s -f", "ask shutdown", "run shutdown -a"};
        QTest::newRow("two slots, one command")
            << "Shutdown1=-1\nShutTime1=07:30:00\nShutdown3=-1\nShutTime3=07:30:00\n"
            << At("07:30:00") << QList<int>{1} << QStringList{"run shutdown -s -f", "ask shutdown"};
        QTest::newRow("shutdown before restart")
            << "Shutdown1=-1\nShutTime1=07:30:00\nRestart2=-1\nRestTime2=07:30:00\n"
            << At("07:30:00") << QList<int>{0, 0}
            << QStringList{"run shutdown -s -f", "ask shutdown", "run shutdown -a",
                           "run shutdown -r",    "ask restart",  "run shutdown -a"};
        QTest::newRow("restart waits for the shutdown answer")
            << "Shutdown1=-1\nShutTime1=07:30:00\nRestart2=-1\nRestTime2=07:30:00\n"
            << At("07:30:00") << QList<int>{-1}
            << QStringList{"run shutdown -s -f", "ask shutdown"};
        QTest::newRow("unanswered, the command goes ahead")
            << "Shutdown1=-1\nShutTime1=07:30:00\n"
            << At("07:30:00") << QList<int>{} << QStringList{"run shutdown -s -f", "ask shutdown"};
        QTest::newRow("slot off") << "Shutdown1=0\nShutTime1=07:30:00\n"
                                  << At("07:30:00") << QList<int>{} << QStringList{};
        QTest::newRow("other second") << "Shutdown1=-1\nShutTime1=07:30:00\n"
                                      << At("07:30:01") << QList<int>{} << QStringList{};
        QTest::newRow("default time is midnight")
            << "Restart1=-1\n"
            << At("00:00:00") << QList<int>{1} << QStringList{"run shutdown -r", "ask restart"};
        QTest::newRow("time that is no time") << "Shutdown1=-1\nShutTime1=7.30\n"
                                              << At("07:30:00") << QList<int>{} << QStringList{};
    }
    void powerSlots()
    {
        QFETCH(QString, config);
        QFETCH(QDateTime, now);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, events);
        TProgramFolder folder(false);
        folder.WriteConfig(("[Main]\n" + config).toUtf8());
        TFixedClock clock(now);
        TPowerSchedule power(clock, folder.ConfigFile());
        QStringList seen;
        power.RunCommand = [&](const QString &ACommand) {
            seen << "run " + ACommand;
            RunHidden(ACommand);
        };
        power.AskConfirm = [&](const QString &AQuestion, std::function<void(bool)> AAnswer) {
            seen << (AQuestion == cAskShutdown  ? "ask shutdown"
                     : AQuestion == cAskRestart ? "ask restart"
                                                : AQuestion);
            const int answer = answers.isEmpty() ? -1 : answers.takeFirst();
            if (answer >= 0)
                AAnswer(answer == 1);
        };
        // Nothing fires before the schedule is read.
        power.tmrShutdownTimer();
        QCOMPARE(seen, QStringList());
        power.GetSetting();
        clock.AdvanceMs(1000);
        clock.SetNow(now);
        power.CheckSecond(TimeToStr(now.time()));
        QCOMPARE(seen, events);
        const int commands = int(events.filter("run ").size());
        QCOMPARE(Recorded(commands).size(), commands);
    }

    // A late tick examines the seconds it missed, up to a minute, and a
    // slot fires once.
    void lateTicks()
    {
        TProgramFolder folder(false);
        folder.WriteConfig("[Main]\nShutdown1=-1\nShutTime1=07:30:00\n");
        TFixedClock clock(At("07:29:58"));
        TPowerSchedule power(clock, folder.ConfigFile());
        int asked = 0;
        QStringList commands;
        power.RunCommand = [&](const QString &ACommand) { commands << ACommand; };
        std::function<void(bool)> answer;
        power.AskConfirm = [&](const QString &, std::function<void(bool)> AAnswer) {
            ++asked;
            answer = std::move(AAnswer);
        };
        power.GetSetting();
        power.tmrShutdownTimer();
        clock.SetNow(At("07:30:03"));
        power.tmrShutdownTimer();
        power.tmrShutdownTimer();
        // The timer goes on while the question is open.
        clock.SetNow(At("07:30:04"));
        power.tmrShutdownTimer();
        clock.SetNow(At("07:30:05"));
        power.tmrShutdownTimer();
        QVERIFY(answer);
        answer(true);
        QCOMPARE(asked, 1);
        QCOMPARE(commands, QStringList{cCmdShutdown});

        // After a gap of more than a minute nothing is caught up.
        TPowerSchedule later(clock, folder.ConfigFile());
        later.RunCommand = [&](const QString &ACommand) { commands << ACommand; };
        later.AskConfirm = [](const QString &, std::function<void(bool)> AAnswer) {
            AAnswer(true);
        };
        later.GetSetting();
        clock.SetNow(At("07:28:59"));
        later.tmrShutdownTimer();
        clock.SetNow(At("07:30:01"));
        later.tmrShutdownTimer();
        QCOMPARE(commands.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPowerSchedule)
#include "tst_PowerSchedule.moc"
