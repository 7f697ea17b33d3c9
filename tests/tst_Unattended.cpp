// Days with nobody at the screen: whatever fails, every due plan plays or
// fails on its own, is logged exactly once, and no box holds the day up.
#include "core/DataStore.h"
#include "engine/PowerSchedule.h"
#include "engine/StartTimer.h"
#include "engine/WriteQueue.h"
#include "gui/ClockPanel.h"
#include "gui/GridView.h"
#include "gui/MyHelper.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"
#include "platform/Exceptions.h"
#include "tests/Controls.h"
#include "tests/EngineFixture.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QtEndian>
#include <cmath>

#include <map>

#include <sqlcipher/sqlite3.h>

namespace {

// Another program holding the database in a write transaction: the
// sqlcipher shell, as a user with a backup script would.
class TForeignLock
{
public:
    explicit TForeignLock(const QString &ADbFile)
    {
        FShell.start(QStringLiteral("sqlcipher"), {ADbFile});
        if (!FShell.waitForStarted(5000))
            qFatal("sqlcipher did not start");
        FShell.write(
            QStringLiteral(
                "PRAGMA key='%1';\n.timeout 5000\nBEGIN EXCLUSIVE;\nselect count(*) from tb_Log;\n")
                .arg(cDefaultDbKey)
                .toUtf8());
    }
    ~TForeignLock() { Release(); }
    // Waits until the lock is held, probing as the program writes.
    bool Held()
    {
        for (int i = 0; i < 100; ++i) {
            try {
                Store().Database.ExecOrRaise(
                    TSql().Add("update tb_Holiday set Status = Status where 0 = 1"), 0);
            } catch (const ESqliteException &e) {
                if ((e.Code() & 0xFF) == SQLITE_BUSY)
                    return true;
            }
            QTest::qWait(50);
        }
        return false;
    }
    void Release()
    {
        if (FShell.state() == QProcess::NotRunning)
            return;
        FShell.write("COMMIT;\n.quit\n");
        FShell.closeWriteChannel();
        if (!FShell.waitForFinished(5000))
            FShell.kill();
    }

private:
    QProcess FShell;
};

void SetWritable(const TProgramFolder &AFolder, bool AWritable)
{
    QFile::setPermissions(AFolder.DbFile(),
                          AWritable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                    : QFile::ReadOwner | QFile::ReadOther);
    QFile::setPermissions(AFolder.DataPath(),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther |
                              (AWritable ? QFile::WriteOwner : QFile::Permissions()));
}

// The notice boxes on the screen, by their kind.
QList<QMessageBox *> OpenNotices()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    return boxes;
}

} // namespace

class TestUnattended : public QObject
{
    Q_OBJECT
private slots:
    // Two hours of a school day on the fixed clock, 200 plans of every kind,
    // some with files that cannot be played, a database locked by another
    // program for 30 s, five minutes with the database read-only, the clock
    // set back 30 s and later moved on 5 minutes, rows with dates that
    // cannot be read. Nobody answers anything.
    void dayWithFaults()
    {
        TEngineFixture f;
        const QString good = f.Music("tone_0_5s.mp3");
        const QString notMusic = f.Music("not_music.mp3");
        const QString musicDir = QFileInfo(good).absolutePath();
        const QString missing = musicDir + "/已删除.mp3";
        const QString empty = musicDir + "/empty.mp3";
        QFile(empty).open(QIODevice::WriteOnly);
        const QString unreadable = musicDir + "/locked.mp3";
        QVERIFY(QFile::copy(good, unreadable));
        QVERIFY(QFile::setPermissions(unreadable, QFile::WriteOwner));
        // The program runs as a plain user: permissions hold.
        QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", f.Folder.Path()}), 0);
        QVERIFY(QFile::setPermissions(f.Folder.Path(), QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ExeOwner | QFile::ReadOther |
                                                           QFile::ExeOther));
        const TAsUnprivileged plainUser;

        struct TExpected
        {
            QTime Begin;
            QString Entry;
        };
        QList<TExpected> expected;
        QStringList badPlans;
        const QStringList kinds{cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth};
        const QTime skippedFrom(9, 20, 0), skippedTo(9, 25, 0);
        for (int i = 0; i < 200; ++i) {
            const QString kind = kinds[i % 4];
            const QTime begin = QTime(8, 0, 0).addSecs(i * 30);
            QString music = good;
            switch (i % 10) {
            case 3:
                music = missing;
                break;
            case 5:
                music = notMusic;
                break;
            case 7:
                music = empty;
                break;
            case 9:
                music = unreadable;
                break;
            default:
                break;
            }
            // Some repeating plans are for other days.
            QString playDate =
                kind == cPlanTypeOnce  ? DateToStr(cTestDay)
                : kind == cPlanTypeDay ? QStringLiteral("每天")
                : kind == cPlanTypeWeek
                    ? (i % 3 ? QStringLiteral("周一、三、五") : QStringLiteral("周二"))
                    : (i % 3 ? QStringLiteral("每月 1 号") : QStringLiteral("每月 2 号"));
            const QString name = QStringLiteral("计划 %1 '%2'").arg(i, 3, 10, QChar('0')).arg(kind);
            f.AddPlan(kind, name, playDate, TimeToStr(begin), "23:59:59", music);
            const bool dueToday =
                playDate != QStringLiteral("周二") && playDate != QStringLiteral("每月 2 号");
            const bool skipped = begin > skippedFrom && begin < skippedTo;
            if (!dueToday || skipped)
                continue;
            const bool ok = music == good;
            expected.append({begin, name + (ok ? " 成功完成" : " 播放失败")});
            if (!ok)
                badPlans << name;
            // Every fifth due plan has a daily companion in the same second,
            // queued behind it.
            // The queue takes one-time, daily, weekly and monthly plans of
            // one second in that order.
            if (i % 5 == 0) {
                const QString companion = name + QStringLiteral(" 同时");
                f.AddPlan(cPlanTypeDay, companion, "每天", TimeToStr(begin), "23:59:59", good);
                const TExpected entry{begin, companion + " 成功完成"};
                if (kind == cPlanTypeWeek || kind == cPlanTypeMonth)
                    expected.insert(expected.size() - 1, entry);
                else
                    expected.append(entry);
            }
        }
        // Rows whose dates cannot be read.
        f.AddHoliday("空日期", "", "2017-05-03");
        f.AddHoliday("十三月", "2026-13-01", "2026-13-02");
        f.AddPlan(cPlanTypeDay, "二月三十日", "每天", "08:10:15", "23:59:59", good, "2017-02-30",
                  "2017-12-31");
        f.LoadAll();

        QDateTime t = At("07:59:50");
        bool setBack = false;
        bool movedOn = false;
        std::unique_ptr<TForeignLock> lock;
        std::map<QString, std::pair<qint64, QString>> longest;
        while (t <= At("09:45:00")) {
            if (t.time() == QTime(8, 30, 0) && !lock) {
                lock = std::make_unique<TForeignLock>(f.Folder.DbFile());
                QVERIFY(lock->Held());
            }
            if (t.time() == QTime(8, 30, 30) && lock)
                lock->Release();
            // The retry timer runs in real time: the writes kept under the
            // lock are in well before the database turns read-only.
            if (t.time() == QTime(8, 45, 0))
                QTRY_VERIFY_WITH_TIMEOUT(!f.Writes.HasKept(), 10000);
            if (t.time() == QTime(9, 0, 0))
                SetWritable(f.Folder, false);
            if (t.time() == QTime(9, 5, 0))
                SetWritable(f.Folder, true);
            // Each handler runs on its own in the program; its longest run
            // is what the window would freeze for.
            const auto timed = [&](const char *AName, const std::function<void()> &AHandler) {
                QElapsedTimer step;
                step.start();
                AHandler();
                const qint64 ms = step.elapsed();
                if (ms > longest[AName].first)
                    longest[AName] = {ms, t.time().toString("HH:mm:ss")};
            };
            f.SetNow(t);
            timed("scheduler", [&] { f.Schedule.tmrCheckPlanTimer(); });
            timed("start", [&] { f.Playback->tmrCheckPlayingTimer(); });
            if (f.Playback->tmrMusicPlayTime->isActive())
                timed("countdown", [&] { f.Playback->tmrMusicPlayTimeTimer(); });
            // The kept writes are tried again by their own timer.
            QCoreApplication::processEvents();
            if (t.time() == QTime(9, 15, 0) && !setBack) {
                setBack = true;
                t = t.addSecs(-30);
            } else if (t.time() == skippedFrom && !movedOn) {
                movedOn = true;
                t = QDateTime(cTestDay, skippedTo);
            } else {
                t = t.addSecs(1);
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.Writes.HasKept(), 10000);
        lock.reset();

        std::stable_sort(expected.begin(), expected.end(),
                         [](const TExpected &A, const TExpected &B) { return A.Begin < B.Begin; });
        QStringList entries;
        for (const TExpected &e : expected)
            entries << e.Entry;
        QStringList logged = f.LogEntries();
        std::reverse(logged.begin(), logged.end());
        QCOMPARE(logged, entries);
        // One-time plans keep their final status.
        auto once = Store().Database.Query(
            TSql().Add("select PlanName, Status from tb_Plan where PlanType = ?", cPlanTypeOnce));
        for (; !once->Eof(); once->Next()) {
            const QString name = once->FieldAsString("PlanName");
            const bool due =
                entries.contains(name + " 成功完成") || entries.contains(name + " 播放失败");
            const QString status = once->FieldAsString("Status");
            QVERIFY2(due ? entries.contains(name + ' ' + status) : status == cStatusEnabled,
                     qPrintable(name + ' ' + status));
        }
        // Each failure told once, with its plan; each bad date once; each
        // stretch without a writable database once.
        for (const QString &name : badPlans)
            QVERIFY2(f.Errors.filter(name).size() == 1, qPrintable(name));
        QCOMPARE(f.Errors.filter("无法播放音乐文件").size(), badPlans.size());
        QCOMPARE(f.Errors.filter("不是有效的日期").size(), 3);
        qInfo() << f.Errors;
        QCOMPARE(f.Errors.filter("数据库暂时无法写入").size(), 2);
        QCOMPARE(f.Errors.size(), badPlans.size() + 5);
        for (const auto &[name, run] : longest)
            qInfo("longest %s tick: %lld ms at %s", qPrintable(name), run.first,
                  qPrintable(run.second));
    }

    // The window on the real clock: a missing file, a text file named .mp3
    // and a real MP3 a second apart, nobody clicking. The third plays on
    // its second, the log reads as it happened, and one box lists both
    // failures while the timers go on.
    void windowLeftAlone()
    {
        TProgramFolder folder;
        const QString dir = folder.Path() + "/铃声 it's";
        QVERIFY(QDir().mkpath(dir));
        const QString notMusic = dir + "/说明.mp3";
        QVERIFY(QFile::copy(QStringLiteral(TPM_TEST_DATA_DIR "/not_music.mp3"), notMusic));
        const QString music = dir + "/上课.mp3";
        QVERIFY(QFile::copy(QStringLiteral(TPM_TEST_DATA_DIR "/tone_0_5s.mp3"), music));
        const QDateTime first = QDateTime::currentDateTime().addSecs(3);
        if (first.addSecs(60).date() != first.date())
            QSKIP("too close to midnight");
        const QStringList files{dir + "/不存在.mp3", notMusic, music};
        for (int i = 0; i < 3; ++i) {
            const QDateTime due = first.addSecs(i);
            QVERIFY(Store().Plans.AddPlan(
                TPlan{"", cPlanTypeOnce, "", QStringLiteral("第%1节").arg(i + 1),
                      DateToStr(due.date()), TimeToStr(due.time()),
                      TimeToStr(due.addSecs(60).time()), files[i], cNoLimit, cNoLimit}));
        }
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        QTRY_VERIFY_WITH_TIMEOUT(int(Store().Log.ShowLog(false, "").size()) == 3, 15000);
        QStringList log;
        for (auto table = Store().Database.Query(TSql().Add("select * from tb_Log order by ID"));
             !table->Eof(); table->Next())
            log << table->FieldAsString("PlanName") + ' ' + table->FieldAsString("Status");
        QCOMPARE(log, (QStringList{"第1节 播放失败", "第2节 播放失败", "第3节 成功完成"}));
        const QList<QMessageBox *> boxes = OpenNotices();
        QCOMPARE(boxes.size(), 1);
        const QString text = boxes[0]->text();
        QVERIFY2(text.contains("第1节") && text.contains("第2节") && text.contains("文件不存在") &&
                     text.contains("不是可以播放的 MP3"),
                 qPrintable(text));
        QCOMPARE(boxes[0]->windowTitle(), QStringLiteral("错误"));
        // Still open, and the clock and the schedule go on beside it.
        const TClockPanel *panel = Control<TClockPanel>(&frm, "pnlTime");
        const QString clock = panel->text();
        QTRY_VERIFY_WITH_TIMEOUT(panel->text() != clock, 3000);
        QVERIFY(boxes[0]->isVisible());
    }

    // The chosen sound output is unplugged when plans are due: they play on
    // the default output and are logged as played, and one box says so
    // once while the day goes on, though the device is opened anew for the
    // second plan.
    void missingOutput()
    {
        TProgramFolder folder;
        TDiskAudio audio;
        const QString defaultOut = audio.Default();
        const QString unplugged = audio.Output(QStringLiteral("USB 音箱/out.raw"));
        folder.WriteConfig(("[Main]\r\nAudioDevice=" + unplugged + "\r\n").toUtf8());
        const QString music = folder.Path() + "/上课.mp3";
        QVERIFY(QFile::copy(QStringLiteral(TPM_TEST_DATA_DIR "/tone_0_5s.mp3"), music));
        const QDateTime first = QDateTime::currentDateTime().addSecs(4);
        if (first.addSecs(90).date() != first.date())
            QSKIP("too close to midnight");
        // Far enough apart for the idle device to close in between.
        const int apart = (TStartTimer::cPrepareMs + TStartTimer::cIdleCloseMs) / 1000 + 2;
        for (int i = 0; i < 2; ++i) {
            const QDateTime due = first.addSecs(apart * i);
            QVERIFY(Store().Plans.AddPlan(
                TPlan{"", cPlanTypeOnce, "", QStringLiteral("第%1节").arg(i + 1),
                      DateToStr(due.date()), TimeToStr(due.time()),
                      TimeToStr(due.addSecs(60).time()), music, cNoLimit, cNoLimit}));
        }
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        QTRY_VERIFY_WITH_TIMEOUT(int(Store().Log.ShowLog(false, "").size()) == 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!frm.Playback()->Player().DeviceOpen(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(int(Store().Log.ShowLog(false, "").size()) == 2, 15000);
        QStringList log;
        for (auto table = Store().Database.Query(TSql().Add("select * from tb_Log order by ID"));
             !table->Eof(); table->Next())
            log << table->FieldAsString("PlanName") + ' ' + table->FieldAsString("Status");
        QCOMPARE(log, (QStringList{"第1节 成功完成", "第2节 成功完成"}));
        const QList<QMessageBox *> boxes = OpenNotices();
        QCOMPARE(boxes.size(), 1);
        const QString text = boxes[0]->text();
        QVERIFY2(text.count("找不到所选的声音输出“" + unplugged + "”，已改用系统默认的声音输出") ==
                     1,
                 qPrintable(text));
        frm.Playback()->Player().Close();
        QVERIFY(MusicHeardIn(defaultOut));
        QVERIFY(boxes[0]->isVisible());
    }

    // Ten thousand plans of one second whose music is missing: each is
    // logged once, one box says how many failed, the window goes on, and a
    // plan due twenty seconds later starts on its second. The longest pause
    // of the window is printed; bench_failures measures it.
    void manyFailuresInOneSecond()
    {
        TProgramFolder folder;
        const QString music = folder.Path() + "/上课.mp3";
        QVERIFY(QFile::copy(QStringLiteral(TPM_TEST_DATA_DIR "/tone_0_5s.mp3"), music));
        const QDateTime due = QDateTime::currentDateTime().addSecs(6);
        const QDateTime later = due.addSecs(20);
        if (later.addSecs(60).date() != due.date())
            QSKIP("too close to midnight");
#ifdef __SANITIZE_ADDRESS__
        // The sanitizers slow every step some tenfold: a tenth of the plans.
        const int count = 1000;
#else
        const int count = 10000;
#endif
        Store().Database.Transaction([&] {
            for (int i = 0; i < count; ++i)
                Store().Plans.InsertPlan(
                    TPlan{"", cPlanTypeDay, cStatusEnabled, QStringLiteral("缺 %1").arg(i),
                          cPlayDateDaily, TimeToStr(due.time()), TimeToStr(due.addSecs(60).time()),
                          folder.Path() + "/没有这个文件.mp3", cNoLimit, cNoLimit});
            Store().Plans.InsertPlan(TPlan{
                "", cPlanTypeDay, cStatusEnabled, "下一节", cPlayDateDaily, TimeToStr(later.time()),
                TimeToStr(later.addSecs(60).time()), music, cNoLimit, cNoLimit});
        });
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, worst = 0;
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] {
            worst = std::max(worst, clock.elapsed() - last);
            last = clock.elapsed();
        });
        probe.start(10);
        QTRY_VERIFY_WITH_TIMEOUT(int(Store().Log.ShowLog(false, "").size()) == count + 1, 40000);
        probe.stop();
        qInfo("longest pause of the window: %lld ms", worst);
        const QList<TLogEntry> log = Store().Log.ShowLog(false, "");
        QCOMPARE(log[0].PlanName, QStringLiteral("下一节"));
        QCOMPARE(log[0].Status, cStatusDone);
        // On its second: started less than a second after it.
        QCOMPARE(log[0].Late, QStringLiteral("否"));
        QSet<QString> failed;
        for (int i = 1; i < log.size(); ++i)
            if (log[i].Status == cStatusPlayFailed)
                failed.insert(log[i].PlanName);
        QCOMPARE(int(failed.size()), count);
        const QList<QMessageBox *> boxes = OpenNotices();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0]->text().contains(
                     QStringLiteral("（另有较早的 %1 条，见“显示详细信息”）").arg(count - 3)),
                 qPrintable(boxes[0]->text().right(200)));
        QVERIFY(boxes[0]->isVisible());
    }

    // Music just under a whole second long, played on an output that takes
    // its samples no faster than real time (SDL's disk driver held to 12 ms
    // for each 11.6 ms buffer): the plan ends when the music has been
    // played, none of it cut, and is logged 成功完成.
    void musicPlayedToItsEnd_data()
    {
        QTest::addColumn<int>("ms");
        for (const int ms : {1920, 2950, 2990, 3960})
            QTest::newRow(qPrintable(QStringLiteral("%1 ms").arg(ms))) << ms;
    }
    void musicPlayedToItsEnd()
    {
        QFETCH(int, ms);
        TProgramFolder folder;
        TDiskAudio audio;
        const TEnvVar paced("SDL_DISKAUDIODELAY", "12");
        // A 440 Hz tone of exactly ms milliseconds, mono, 44.1 kHz.
        const int frames = ms * 44100 / 1000;
        QByteArray pcm(frames * 2, Qt::Uninitialized);
        for (int i = 0; i < frames; ++i)
            qToLittleEndian<qint16>(qint16(12000 * std::sin(2 * M_PI * 440 * i / 44100.0)),
                                    pcm.data() + 2 * i);
        const QString raw = folder.Path() + "/tone.raw";
        const QString music = folder.Path() + "/铃 声.mp3";
        QFile rawFile(raw);
        QVERIFY(rawFile.open(QIODevice::WriteOnly) && rawFile.write(pcm) == pcm.size());
        rawFile.close();
        QCOMPARE(
            QProcess::execute("lame", {"--quiet", "-r", "-s", "44.1", "-m", "m", "--bitwidth", "16",
                                       "--signed", "--little-endian", "-b", "128", raw, music}),
            0);
        const QDateTime due = QDateTime::currentDateTime().addSecs(4);
        if (due.addSecs(60).date() != due.date())
            QSKIP("too close to midnight");
        QVERIFY(Store().Plans.AddPlan(
            TPlan{"", cPlanTypeOnce, "", "下课", DateToStr(due.date()), TimeToStr(due.time()),
                  TimeToStr(due.addSecs(60).time()), music, cNoLimit, cNoLimit}));
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        QTRY_VERIFY_WITH_TIMEOUT(Store().Log.ShowLog(false, "").size() == 1, 20000);
        QCOMPARE(Store().Log.ShowLog(false, "")[0].Status, cStatusDone);
        // What the sound card was given after the plan ended is silence:
        // let the device run on a little, then close it.
        QTest::qWait(300);
        frm.Playback()->Player().Close();
        QFile out(audio.Default());
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray played = out.readAll();
        // From the first to the last loud frame (stereo, 16 bits): the
        // whole tone, whose edges decoding blurs by a millisecond or so; a
        // cut of 40 ms or more would show.
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i + 4 <= played.size(); i += 4)
            if (std::abs(qFromLittleEndian<qint16>(played.constData() + i)) > 6000) {
                if (first < 0)
                    first = i / 4;
                last = i / 4;
            }
        QVERIFY(first >= 0);
        const qint64 heard = (last - first + 1) * 1000 / 44100;
        QVERIFY2(heard >= ms - 5,
                 qPrintable(QStringLiteral("%1 ms heard of %2").arg(heard).arg(ms)));
    }

    // The system refuses the timed shutdown (no right to power off): one
    // box says so and why, no question offers to cancel what never started,
    // and the window's timers go on beside the box.
    void refusedShutdown()
    {
        QTemporaryDir bin;
        QFile script(bin.path() + "/shutdown");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1/calls'\n"
                                    "echo 'Failed to call ScheduleShutdown in logind: Access "
                                    "denied' >&2\nexit 1\n")
                         .arg(bin.path())
                         .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        qputenv("PATH", bin.path().toUtf8());
        const QDateTime due = QDateTime::currentDateTime().addSecs(2);
        if (due.addSecs(5).date() != due.date())
            QSKIP("too close to midnight");
        TProgramFolder folder;
        folder.WriteConfig(
            ("[Main]\nShutdown1=-1\nShutTime1=" + TimeToStr(due.time()) + "\n").toUtf8());
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        QTRY_COMPARE_WITH_TIMEOUT(OpenNotices().size(), 1, 10000);
        const QMessageBox *box = OpenNotices()[0];
        QCOMPARE(box->windowTitle(), QStringLiteral("错误"));
        QCOMPARE(box->text(),
                 QStringLiteral("【定时关机】没有执行，电脑不会关闭。\n\n原因：shutdown "
                                "程序报告失败（退出码 1）：Failed to call "
                                "ScheduleShutdown in logind: Access denied"));
        QFile calls(bin.path() + "/calls");
        QVERIFY(calls.open(QIODevice::ReadOnly));
        QCOMPARE(calls.readAll(), QByteArray("-P +1\n"));
        const TClockPanel *panel = Control<TClockPanel>(&frm, "pnlTime");
        const QString clock = panel->text();
        QTRY_VERIFY_WITH_TIMEOUT(panel->text() != clock, 3000);
        QCOMPARE(OpenNotices().size(), 1);
    }

    // A database that cannot be opened at start: its error waits for the
    // window and comes once, and the power schedule, which does not need
    // the database, is read all the same.
    void startWithoutDatabase()
    {
        TProgramFolder folder(false);
        folder.WriteConfig("[Main]\nShutdown1=-1\nShutTime1=07:30:00\n");
        TfrmMain frm(folder.Context());
        QCoreApplication::processEvents();
        QVERIFY(OpenNotices().isEmpty());
        QVERIFY(ShowLoaded(frm));
        QTRY_COMPARE(OpenNotices().size(), 1);
        QVERIFY(frm.isVisible());
        QCOMPARE(OpenNotices()[0]->text().count(folder.DbFile()), 1);
        QVERIFY(frm.PowerSchedule()->FShutdown[0]);
        QCOMPARE(frm.PowerSchedule()->FShutTime[0], QStringLiteral("07:30:00"));
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestUnattended test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Unattended.moc"
