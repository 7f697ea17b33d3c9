// The power schedule with a recording `shutdown` first on PATH; the real
// one is never run.
#include "core/FormatHelper.h"
#include "core/PlanRecords.h"
#include "engine/PowerSchedule.h"
#include "platform/Clock.h"
#include "platform/Shutdown.h"
#include "tests/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

// Test class for the power schedule. initTestCase must run first: it puts a recording shutdown
// script in FBin and prepends FBin to PATH, and every later test relies on that. FBin lives as
// long as the test object, so the script and its log stay for the whole run.
class TestPowerSchedule : public QObject
{
    Q_OBJECT

    QTemporaryDir FBin;
    // Log file that the recording script appends to, one line of arguments per call. init removes
    // it before each test, so Recorded sees only that test's calls.
    QString FLog;

    // Lines the recording shutdown program wrote, waiting for AExpected.
    QStringList Recorded(int AExpected)
    {
        // The script runs as a separate process and may not have written yet. The loop polls up to
        // 50 times, 100 ms apart, so it waits about 5 seconds. If fewer than AExpected lines
        // arrive, it returns what it has, and the caller's comparison shows the shortfall.
        QStringList lines;
        for (int i = 0; i < 50; ++i) {
            QFile file(FLog);
            // Until the first call, the log does not exist and open fails. The list then keeps its
            // previous value, which is empty at the start.
            if (file.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
            // More lines than expected also end the wait. Callers compare the exact list, so an
            // extra call still fails the test.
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
        // It records its arguments and fails for those listed in "failing".
        script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n"
                                    "if grep -qxF -- \"$*\" '%2/failing' 2>/dev/null; then\n"
                                    "  echo 'Access denied' >&2; exit 1\nfi\n")
                         .arg(FLog, FBin.path())
                         .toUtf8());
        script.close();
        // Owner read, write and execute. Without execute, findExecutable would skip the script and
        // the check below would stop the run.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The change is made once for the process, so the script shadows the system program in
        // every later test.
        qputenv("PATH", (FBin.path() + ':' + qEnvironmentVariable("PATH")).toUtf8());
        // Never go on unless the recording program is the one found.
        QCOMPARE(QStandardPaths::findExecutable("shutdown"), FBin.path() + "/shutdown");
    }
    void init() { QFile::remove(FLog); }

    // Runs ACommand through the real runner and gives what it reported.
    QString Run(const QString &ACommand)
    {
        QObject context;
        // The sentinel tells "no callback yet" apart from the empty string that means success. If
        // the 15-second deadline passes, the sentinel itself is returned, and it matches no
        // expected value.
        QString failure = "(no answer)";
        StartPowerCommand(ACommand, &context, [&](const QString &AFailure) { failure = AFailure; });
        QDeadlineTimer deadline(15000);
        // qWait processes events, so a callback queued by the runner can be delivered while
        // polling.
        while (failure == "(no answer)" && !deadline.hasExpired())
            QTest::qWait(10);
        return failure;
    }

    void commandTranslation()
    {
        // An empty answer is success. The recorded "-P +1" shows the shutdown command becomes
        // power off in one minute; restart becomes "-r +1" and abort becomes "-c".
        QCOMPARE(Run(cCmdShutdown), QString());
        QCOMPARE(Recorded(1), QStringList{"-P +1"});
        QCOMPARE(Run(cCmdRestart), QString());
        QCOMPARE(Run(cCmdAbort), QString());
        QCOMPARE(Recorded(3), (QStringList{"-P +1", "-r +1", "-c"}));
        // An unknown command is rejected by name.
        QCOMPARE(Run("format c:"), QStringLiteral("未知的关机命令“format c:”"));
        // The three earlier lines are already there, so Recorded returns at once. A fourth line
        // would mean the unknown command reached the program.
        QCOMPARE(Recorded(3).size(), 3);
    }

    // What the system's program says when it refuses is what the user is
    // told; a program that is not there, or never ends, is named as such.
    void commandFailures_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("failure");
        // The two stderr lines are joined with a space after the exit-code prefix.
        QTest::newRow("refused")
            << "echo 'Failed to set wall message, ignoring: Interactive "
               "authentication required.' >&2\n"
               "echo 'Failed to call ScheduleShutdown: Access denied' >&2\n"
               "exit 1\n"
            << "shutdown 程序报告失败（退出码 1）：Failed to set wall message, "
               "ignoring: Interactive authentication required. Failed to call "
               "ScheduleShutdown: Access denied";
        // With nothing on stderr, only the exit code is reported.
        QTest::newRow("silent refusal") << "exit 3\n"
                                        << "shutdown 程序报告失败（退出码 3）";
        // The script kills itself, so there is no exit code and the run counts as an unexpected
        // end.
        QTest::newRow("killed") << "kill -9 $$\n"
                                << "shutdown 程序意外终止";
        // An empty script means no file is written, so the only folder on PATH has no shutdown
        // program.
        QTest::newRow("not there") << ""
                                   << "系统中找不到 shutdown 程序";
        // The interpreter is missing, so the process cannot start. Only the prefix is fixed,
        // because the system's message follows the colon.
        QTest::newRow("cannot start") << "#!/nonexistent/interpreter\n"
                                      << "shutdown 程序无法启动：";
    }
    void commandFailures()
    {
        QFETCH(QString, script);
        QFETCH(QString, failure);
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        // PATH is restored even when a QVERIFY returns early.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        // Only this folder on PATH: the real program is never found.
        qputenv("PATH", bin.path().toUtf8());
        if (!script.isEmpty()) {
            QFile file(bin.path() + "/shutdown");
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A script that brings its own #! line is written as is. Any other script gets /bin/sh
            // prepended.
            file.write((script.startsWith("#!") ? script : "#!/bin/sh\n" + script).toUtf8());
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        }
        // The test matches with startsWith because the "cannot start" text ends with a system
        // message.
        QVERIFY(Run(cCmdShutdown).startsWith(failure));
    }

    // A refused command is said once and never offered for cancelling; a
    // refused cancel is said too, and the restart of the same second still
    // runs after it.
    void refusedCommands_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("events");
        // A shutdown and a restart are both set for the same second.
        const QString both = "Shutdown1=-1\nShutTime1=07:30:00\nRestart1=-1\nRestTime1=07:30:00\n";
        // This is what the runner reports when the script's argument line is listed in "failing":
        // exit code 1 with "Access denied".
        const QString denied = "shutdown 程序报告失败（退出码 1）：Access denied";
        // The refused shutdown is reported and never asked about. The single Yes goes to the
        // restart question.
        QTest::newRow("shutdown refused")
            << both << QStringList{"-P +1"} << QList<int>{1}
            << QStringList{"said " + cMsgShutdownFailed.arg(denied), "ask restart"};
        // No to the shutdown sends "-c", which is refused and reported. The restart question still
        // follows, and Yes runs it.
        QTest::newRow("cancel refused")
            << both << QStringList{"-c"} << QList<int>{0, 1}
            << QStringList{"ask shutdown", "said " + cMsgAbortFailed.arg(denied), "ask restart"};
        // Both commands are refused, so no question is asked and the answer list stays empty.
        QTest::newRow("everything refused") << both << QStringList{"-P +1", "-r +1"} << QList<int>{}
                                            << QStringList{"said " + cMsgShutdownFailed.arg(denied),
                                                           "said " + cMsgRestartFailed.arg(denied)};
    }
    void refusedCommands()
    {
        QFETCH(QString, config);
        QFETCH(QStringList, failing);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, events);
        QFile list(FBin.path() + "/failing");
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The script greps with -x for whole-line matches, so each entry must be one exact
        // argument line.
        list.write((failing.join('\n') + '\n').toUtf8());
        list.close();
        // The list is removed afterwards, so no later test is refused.
        const auto clear = qScopeGuard([&] { list.remove(); });
        TProgramFolder folder(false);
        folder.WriteConfig(("[Main]\n" + config).toUtf8());
        TFixedClock clock(At("07:30:00"));
        TPowerSchedule power(clock, folder.ConfigFile());
        QStringList seen;
        power.AskConfirm = [&](const QString &AQuestion, std::function<void(bool)> AAnswer) {
            seen << (AQuestion == cAskShutdown ? "ask shutdown" : "ask restart");
            // Once the answers run out, AAnswer is never called and the question stays open.
            if (!answers.isEmpty())
                AAnswer(answers.takeFirst() == 1);
        };
        power.OnFailure = [&](const QString &AText) { seen << "said " + AText; };
        power.GetSetting();
        power.CheckSecond("07:30:00");
        // QTRY_COMPARE is used because the commands finish asynchronously through the real script.
        QTRY_COMPARE(seen, events);
        // Nothing more comes later.
        QTest::qWait(300);
        QCOMPARE(seen, events);
    }

    void powerSlots_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QDateTime>("now");
        // Yes 1, No 0, in the order asked; -1 or none leaves the box open.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("events");
        // The command starts before the question is asked. Yes lets it stand, so only one command
        // runs.
        QTest::newRow("shutdown, yes")
            << "Shutdown1=-1\nShutTime1=07:30:00\n"
            << At("07:30:00") << QList<int>{1} << QStringList{"run shutdown -s -f", "ask shutdown"};
        // A slot value of 1 enables the slot just as -1 does; only 0, in "slot off", disables it.
        QTest::newRow("shutdown, no aborts")
            << "Shutdown2=1\nShutTime2=07:30:00\n"
            << At("07:30:00") << QList<int>{0}
            << QStringList{"run shutdown -s -f", "ask shutdown", "run shutdown -a"};
        QTest::newRow("two slots, one command")
            << "Shutdown1=-1\nShutTime1=07:30:00\nShutdown3=-1\nShutTime3=07:30:00\n"
            << At("07:30:00") << QList<int>{1} << QStringList{"run shutdown -s -f", "ask shutdown"};
        // The shutdown's run, question and abort all come before the restart starts.
        QTest::newRow("shutdown before restart")
            << "Shutdown1=-1\nShutTime1=07:30:00\nRestart2=-1\nRestTime2=07:30:00\n"
            << At("07:30:00") << QList<int>{0, 0}
            << QStringList{"run shutdown -s -f", "ask shutdown", "run shutdown -a",
                           "run shutdown -r",    "ask restart",  "run shutdown -a"};
        // The shutdown question stays open, so the restart is never reached.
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
        // "7.30" is not read as a time, so the slot never fires.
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
        power.RunCommand = [&](const QString &ACommand,
                               std::function<void(const QString &)> ADone) {
            seen << "run " + ACommand;
            StartPowerCommand(ACommand, &power, [ADone](const QString &AFailure) {
                // A failed QVERIFY here returns from the lambda before ADone is called, and the
                // test is marked failed.
                QVERIFY(AFailure.isEmpty());
                ADone(AFailure);
            });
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
        QTRY_COMPARE(seen, events);
        // Each "run" event must reach the script exactly once. "Shutdown before restart" has four:
        // two commands and two aborts.
        const int commands = int(events.filter("run ").size());
        QCOMPARE(Recorded(commands).size(), commands);
    }

    // A late tick examines the seconds it missed, up to a minute, and a
    // slot fires once.
    void lateTicks()
    {
        TProgramFolder folder(false);
        folder.WriteConfig("[Main]\nShutdown1=-1\nShutTime1=07:30:00\n");
        // The first tick below, at 07:29:58, is the starting point. The jump to 07:30:03 leaves a
        // 5-second gap, which includes 07:30:00.
        TFixedClock clock(At("07:29:58"));
        TPowerSchedule power(clock, folder.ConfigFile());
        int asked = 0;
        QStringList commands;
        power.RunCommand = [&](const QString &ACommand,
                               std::function<void(const QString &)> ADone) {
            commands << ACommand;
            ADone(QString());
        };
        std::function<void(bool)> answer;
        power.AskConfirm = [&](const QString &, std::function<void(bool)> AAnswer) {
            ++asked;
            answer = std::move(AAnswer);
        };
        power.GetSetting();
        power.tmrShutdownTimer();
        clock.SetNow(At("07:30:03"));
        power.tmrShutdownTimer();
        // A second tick of the same second asks nothing more.
        power.tmrShutdownTimer();
        // The timer goes on while the question is open.
        clock.SetNow(At("07:30:04"));
        power.tmrShutdownTimer();
        clock.SetNow(At("07:30:05"));
        power.tmrShutdownTimer();
        QVERIFY(answer);
        // Yes only keeps the command that already ran, so the list holds cCmdShutdown once.
        answer(true);
        QCOMPARE(asked, 1);
        QCOMPARE(commands, QStringList{cCmdShutdown});

        // After a gap of more than a minute nothing is caught up.
        TPowerSchedule later(clock, folder.ConfigFile());
        later.RunCommand = [&](const QString &ACommand,
                               std::function<void(const QString &)> ADone) {
            commands << ACommand;
            ADone(QString());
        };
        later.AskConfirm = [](const QString &, std::function<void(bool)> AAnswer) {
            AAnswer(true);
        };
        later.GetSetting();
        clock.SetNow(At("07:28:59"));
        later.tmrShutdownTimer();
        clock.SetNow(At("07:30:01"));
        // From 07:28:59 to 07:30:01 is 62 seconds, which is more than a minute. The missed
        // 07:30:00 is skipped and the count stays at 1.
        later.tmrShutdownTimer();
        QCOMPARE(commands.size(), 1);
    }
};

// QTEST_GUILESS_MAIN gives a core application without a GUI. Its event loop is what lets qWait and
// QTRY_COMPARE deliver the callbacks.
QTEST_GUILESS_MAIN(TestPowerSchedule)
#include "tst_PowerSchedule.moc"
