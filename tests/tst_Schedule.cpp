// Which plans become due when, with the clock fixed and a real database.
#include "core/DataStore.h"
#include "core/DayPreview.h"
#include "tests/EngineFixture.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstdio>
#include <ctime>

class TestSchedule : public QObject
{
    Q_OBJECT
private slots:
    // The system clock keeps its local time for the rest of a second: it
    // must still move on with every new second, in local time, and agree
    // with the system's own reading.
    void systemClockFollowsTheSeconds()
    {
        TSystemClock clock;
        for (int i = 0; i < 3; ++i) {
            const qint64 before = QDateTime::currentSecsSinceEpoch();
            const QDateTime now = clock.Now();
            const qint64 after = QDateTime::currentSecsSinceEpoch();
            QVERIFY(now.toSecsSinceEpoch() >= before && now.toSecsSinceEpoch() <= after);
            QCOMPARE(now.timeSpec(), Qt::LocalTime);
            QCOMPARE(now.time().msec(), 0);
            const qint64 epoch = clock.EpochSecond();
            QVERIFY(epoch >= now.toSecsSinceEpoch() && epoch <= QDateTime::currentSecsSinceEpoch());
            const QDateTime local = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch());
            QCOMPARE(now.date(), local.date());
            QCOMPARE(now.time(), local.time());
            // Wait for the next second.
            QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > after, 2000);
        }
    }

    // The zone file is named in TZ, so that it is read once, not looked at on
    // every conversion; a zone changed while the program runs (the file
    // replaced, or written over in place) is still taken up.
    void zoneChangedWhileRunning()
    {
        const QByteArray oldTz = qgetenv("TZ");
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        const auto restore = qScopeGuard([&] {
            FollowZoneFile(QByteArray());
            if (hadTz)
                qputenv("TZ", oldTz);
            else
                qunsetenv("TZ");
            tzset();
        });
        qunsetenv("TZ");
        // Named as the system names it, the zone is still the system's to Qt.
        const QByteArray systemZone = QTimeZone::systemTimeZoneId();
        FollowZoneFile();
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(QTimeZone::systemTimeZoneId(), systemZone);
        FollowZoneFile(QByteArray());
        qunsetenv("TZ");

        QTemporaryDir dir;
        const QString zone = dir.filePath(QStringLiteral("localtime"));
        const auto offsetOf = [](const char *AZone) {
            return QTimeZone(AZone).offsetFromUtc(QDateTime::currentDateTimeUtc());
        };
        const QByteArray named = ':' + zone.toLocal8Bit();
        const auto localOffset = [] {
            return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())
                .offsetFromUtc();
        };
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/zoneinfo/Asia/Shanghai"), zone));
        FollowZoneFile(zone.toLocal8Bit());
        QCOMPARE(qgetenv("TZ"), named);
        QCOMPARE(TSystemClock().Now().offsetFromUtc(), 8 * 3600);
        QVERIFY(!ReadZoneFileIfChanged());

        // Replaced, as the system's tools do: a new file in its place. A
        // clock's first reading looks at the file.
        const QString next = zone + QStringLiteral(".new");
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"), next));
        QVERIFY(::rename(QFile::encodeName(next).constData(),
                         QFile::encodeName(zone).constData()) == 0);
        QCOMPARE(TSystemClock().Now().offsetFromUtc(), offsetOf("Europe/Berlin"));
        QCOMPARE(qgetenv("TZ"), named);
        QVERIFY(!ReadZoneFileIfChanged());

        // Written over in place.
        QFile file(zone);
        QFile tokyo(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"));
        QVERIFY(tokyo.open(QIODevice::ReadOnly));
        const QByteArray tokyoData = tokyo.readAll();
        // The C library compares the time of change to the second.
        QTest::qWait(1100);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(tokyoData), tokyoData.size());
        file.close();
        QVERIFY(ReadZoneFileIfChanged());
        QCOMPARE(localOffset(), 9 * 3600);
        QCOMPARE(qgetenv("TZ"), named);

        // Gone for a moment, as while the zone is being changed: the zone in
        // use stays, and the new file is read when it is there.
        QVERIFY(QFile::remove(zone));
        QVERIFY(!ReadZoneFileIfChanged());
        QCOMPARE(localOffset(), 9 * 3600);
        // (A new file may get the old one's inode: a later second tells.)
        QTest::qWait(1100);
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/zoneinfo/Asia/Shanghai"), zone));
        QVERIFY(ReadZoneFileIfChanged());
        QCOMPARE(localOffset(), 8 * 3600);
        QCOMPARE(qgetenv("TZ"), named);

        // A TZ the user set is theirs.
        FollowZoneFile(QByteArray());
        qputenv("TZ", "Asia/Tokyo");
        FollowZoneFile(zone.toLocal8Bit());
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
        QVERIFY(!ReadZoneFileIfChanged());
    }

    void holidays_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("holiday");
        QTest::newRow("ends today") << "2017-04-29"
                                    << "2017-05-01" << QString(cStatusEnabled) << true;
        QTest::newRow("begins today") << "2017-05-01"
                                      << "2017-05-03" << QString(cStatusEnabled) << true;
        QTest::newRow("one day") << "2017-05-01"
                                 << "2017-05-01" << QString(cStatusEnabled) << true;
        QTest::newRow("ended yesterday") << "2017-04-29"
                                         << "2017-04-30" << QString(cStatusEnabled) << false;
        QTest::newRow("begins tomorrow") << "2017-05-02"
                                         << "2017-05-03" << QString(cStatusEnabled) << false;
        QTest::newRow("disabled") << "2017-04-29"
                                  << "2017-05-03" << QString(cStatusDisabled) << false;
    }
    // On a holiday the repeating plans stay silent; one-time plans play.
    void holidays()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, status);
        QFETCH(bool, holiday);
        TEngineFixture f;
        f.AddHoliday("劳动节", begin, end, status);
        f.AddPlan(cPlanTypeDay, "day", "每天", "08:00:00");
        f.AddPlan(cPlanTypeWeek, "week", "周一", "08:00:00");
        f.AddPlan(cPlanTypeMonth, "month", "每月 1 号", "08:00:00");
        f.AddPlan(cPlanTypeOnce, "once", "2017-05-01", "08:00:00");
        f.LoadAll();
        QCOMPARE(f.Schedule.IsHolidayToday(cTestDay), holiday);
        f.TickAt(At(cTestDay, "08:00:00"));
        QCOMPARE(f.PlayingNames(),
                 holiday ? QStringList{"once"} : (QStringList{"once", "day", "week", "month"}));
    }

    // A make-up Saturday inside the holiday follows Monday: the daily plans,
    // Monday's weekly plans and the monthly plans of its date play, and the
    // look ahead agrees; the holiday days around it stay silent. Disabled,
    // the make-up day is a holiday again.
    void makeUpSaturday()
    {
        TEngineFixture f;
        f.AddHoliday("劳动节", "2017-05-01", "2017-05-07");
        f.AddWorkday("调休", "2017-05-06", "周一");
        f.AddPlan(cPlanTypeDay, "day", "每天", "08:00:00");
        f.AddPlan(cPlanTypeWeek, "mon", "周一", "08:00:00");
        f.AddPlan(cPlanTypeWeek, "sat", "周六", "08:00:00");
        f.AddPlan(cPlanTypeMonth, "m6", "每月 6 号", "08:00:00");
        f.AddPlan(cPlanTypeMonth, "m1", "每月 1 号", "08:00:00");
        f.LoadAll();
        const QDate saturday(2017, 5, 6);
        QCOMPARE(f.Schedule.HolidayOn(saturday), QString());
        QCOMPARE(f.Schedule.HolidayOn(saturday.addDays(-1)), QStringLiteral("劳动节"));
        QCOMPARE(f.Schedule.MakeUpWorkdayOn(saturday).FollowWeekday, QStringLiteral("周一"));
        QCOMPARE(f.Schedule.NextDue(At(saturday, "07:00:00")).Second, At(saturday, "08:00:00"));
        QVERIFY(!f.Schedule.NextDue(At(saturday.addDays(-1), "07:00:00")).Second.isValid());
        f.TickAt(At(saturday.addDays(-1), "08:00:00"));
        QCOMPARE(f.PlayingNames(), QStringList());
        f.TickAt(At(saturday, "08:00:00"));
        QCOMPARE(f.PlayingNames(), (QStringList{"day", "mon", "m6"}));

        QVERIFY(Store().Workdays.SetWorkdayStatus(false, false));
        f.Schedule.GetWorkdayList();
        QVERIFY(f.Schedule.IsHolidayToday(saturday));
        QVERIFY(!f.Schedule.NextDue(At(saturday, "07:00:00")).Second.isValid());
    }

    // The next plan is the first due one of the earliest second after now;
    // at one second, the kind queued first. Plans that are not due are
    // passed over in every kind; in the day's last seconds the next day's
    // first ones count. Each plan is "kind name date begin".
    void nextDueAcrossKinds_data()
    {
        QTest::addColumn<QStringList>("plans");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("next");
        const QDateTime seven = At(cTestDay, "07:00:00");
        QTest::newRow("one second: once before day")
            << QStringList{"每天定时播放 d 每天 08:00:00", "一次性定时播放 o 2017-05-01 08:00:00"}
            << seven << "2017-05-01 08:00:00 o";
        QTest::newRow("one second: week before month")
            << QStringList{"每月定时播放 m 每月 1 号 08:00:00", "每周定时播放 w 周一 08:00:00"}
            << seven << "2017-05-01 08:00:00 w";
        QTest::newRow("an earlier second beats an earlier kind")
            << QStringList{"一次性定时播放 o 2017-05-01 09:00:00",
                           "每月定时播放 m 每月 1 号 08:30:00"}
            << seven << "2017-05-01 08:30:00 m";
        QTest::newRow("plans not due are passed over")
            << QStringList{"一次性定时播放 o1 2017-05-02 07:30:00", "每周定时播放 w 周二 07:40:00",
                           "每月定时播放 m 每月 2 号 07:50:00",
                           "一次性定时播放 o2 2017-05-01 10:00:00", "每天定时播放 d 每天 09:00:00"}
            << seven << "2017-05-01 09:00:00 d";
        QTest::newRow("the second now is behind")
            << QStringList{"每天定时播放 d1 每天 08:00:00", "每天定时播放 d2 每天 08:00:01"}
            << At(cTestDay, "08:00:00") << "2017-05-01 08:00:01 d2";
        QTest::newRow("nothing left today")
            << QStringList{"每天定时播放 d 每天 06:00:00", "一次性定时播放 o 2017-05-01 06:30:00"}
            << seven << "";
        QTest::newRow("across midnight")
            << QStringList{"每天定时播放 d 每天 00:00:30", "一次性定时播放 o 2017-05-02 00:00:05"}
            << At(cTestDay, "23:59:50") << "2017-05-02 00:00:05 o";
        QTest::newRow("across midnight, too far")
            << QStringList{"每天定时播放 d 每天 00:00:30"} << At(cTestDay, "23:59:50") << "";
    }

    void nextDueAcrossKinds()
    {
        QFETCH(QStringList, plans);
        QFETCH(QDateTime, now);
        QFETCH(QString, next);
        TEngineFixture f;
        for (const QString &plan : plans) {
            QStringList parts = plan.split(' ');
            const QString begin = parts.takeLast();
            f.AddPlan(parts.at(0), parts.at(1), parts.mid(2).join(' '), begin);
        }
        f.LoadAll();
        const TScheduler::TNextDue due = f.Schedule.NextDue(now);
        QCOMPARE(due.Second.isValid()
                     ? due.Second.toString("yyyy-MM-dd HH:mm:ss") + ' ' + due.Plan.PlanName
                     : QString(),
                 next);
    }

    // The preview of a day says what the scheduler will queue on it: a whole
    // month with plans of every kind, ranges, a holiday, make-up workdays,
    // disabled plans and a date that cannot be read, ticked at every begin
    // time of every day.
    void previewAgreesWithTheEngine()
    {
        TEngineFixture f;
        f.AddHoliday("劳动节", "2017-05-01", "2017-05-03");
        f.AddHoliday("端午", "2017-05-28", "2017-05-30");
        f.AddHoliday("停用的", "2017-05-10", "2017-05-12", cStatusDisabled);
        f.AddWorkday("补班", "2017-05-27", "周二");
        f.AddWorkday("停用补班", "2017-05-13", "周一", cStatusDisabled);
        f.AddPlan(cPlanTypeDay, "早读", "每天", "07:30:00");
        f.AddPlan(cPlanTypeDay, "五月中", "每天", "08:00:00", "23:59:59", QString(), "2017-05-10",
                  "2017-05-20");
        f.AddPlan(cPlanTypeDay, "停用", "每天", "08:00:00", "23:59:59", QString(), cNoLimit,
                  cNoLimit, cStatusDisabled);
        f.AddPlan(cPlanTypeDay, "坏日期", "每天", "09:00:00", "23:59:59", QString(), "2017-13-01",
                  "2017-12-31");
        f.AddPlan(cPlanTypeWeek, "周二升旗", "周二", "07:45:00");
        f.AddPlan(cPlanTypeWeek, "周末", "周六、日", "10:00:00");
        f.AddPlan(cPlanTypeWeek, "一三五", "周一、三、五", "08:00:00");
        f.AddPlan(cPlanTypeMonth, "月初", "每月 1 号", "12:00:00");
        f.AddPlan(cPlanTypeMonth, "月底", "每月 31 号", "12:00:00");
        f.AddPlan(cPlanTypeMonth, "二十七", "每月 27 号", "12:00:00");
        f.AddPlan(cPlanTypeOnce, "考试", "2017-05-02", "09:30:00");
        f.AddPlan(cPlanTypeOnce, "补考", "2017-05-27", "07:30:00");
        f.LoadAll();
        QList<TPlan> plans;
        for (const QString &type : {cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth})
            plans << Store().Plans.GetPlanList(type);
        QStringList times;
        for (const TPlan &plan : plans)
            if (!times.contains(plan.BeginTime))
                times << plan.BeginTime;
        times.sort();
        int played = 0;
        for (QDate day(2017, 5, 1); day.month() == 5; day = day.addDays(1)) {
            QList<TPlan> today;
            for (const QString &type : {cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth})
                today << Store().Plans.GetPlanList(type);
            const TDayPreview preview = PreviewDay(today, Store().Holidays.GetHolidayList(),
                                                   Store().Workdays.GetWorkdayList(), day);
            QStringList expected;
            for (const TPreviewLine &line : preview.Lines) {
                if (line.Plays)
                    expected << line.Plan.BeginTime + ' ' + line.Plan.PlanName;
                else
                    QVERIFY2(!line.Reason.isEmpty(), qPrintable(line.Plan.PlanName));
            }
            QStringList queued;
            for (const QString &time : times) {
                f.TickAt(At(day, time));
                for (const QString &name : f.PlayingNames())
                    queued << time + ' ' + name;
                f.Playing.BeginUpdate();
                f.Playing.Clear();
                f.Playing.EndUpdate();
            }
            QCOMPARE(queued, expected);
            played += expected.size();
        }
        // The month was not empty, nor everything.
        QVERIFY(played > 31 && played < 31 * 8);
    }

    // Why a plan does not play, as the preview says it.
    void previewReasons()
    {
        const QDate saturday(2017, 5, 27);
        const QList<THoliday> holidays{{"1", cStatusEnabled, "端午", "2017-05-28", "2017-05-30"}};
        const QList<TWorkday> workdays{{"1", cStatusEnabled, "补班", "2017-05-27", "周二"}};
        const auto plan = [](const QString &AType, const QString &AName, const QString &ADate,
                             const QString &ABegin, const QString &AStatus = cStatusEnabled,
                             const QString &ALimit = cNoLimit) {
            return TPlan{"",         AType,
                         AStatus,    AName,
                         ADate,      ABegin,
                         "23:00:00", "/m.mp3",
                         ALimit,     ALimit == cNoLimit ? cNoLimit : QStringLiteral("2017-05-01")};
        };
        const QList<TPlan> plans{
            plan(cPlanTypeDay, "早读", "每天", "07:30:00"),
            plan(cPlanTypeDay, "停用", "每天", "07:00:00", cStatusDisabled),
            plan(cPlanTypeWeek, "周六", "周六", "08:00:00"),
            plan(cPlanTypeWeek, "周二", "周二", "09:00:00"),
            plan(cPlanTypeMonth, "十号", "每月 10 号", "10:00:00"),
            plan(cPlanTypeDay, "四月", "每天", "11:00:00", cStatusEnabled, "2017-04-01"),
            plan(cPlanTypeDay, "坏时间", "每天", "8:00"),
            plan(cPlanTypeOnce, "别的日子", "2017-05-26", "08:00:00"),
        };
        const TDayPreview preview = PreviewDay(plans, holidays, workdays, saturday);
        QCOMPARE(preview.DayNote, QStringLiteral("调休上班日【补班】：按周二的计划播放"));
        QStringList lines;
        for (const TPreviewLine &line : preview.Lines)
            lines << line.Plan.PlanName + ' ' + (line.Plays ? QStringLiteral("播放") : line.Reason);
        QCOMPARE(lines,
                 (QStringList{"早读 播放", "周二 播放", "停用 已禁用",
                              "周六 调休上班日按周二的计划，不是它的星期", "十号 不是它的日子",
                              "四月 不在限制日期内", "坏时间 开始时间无法读取"}));
        const TDayPreview sunday = PreviewDay(plans, holidays, workdays, saturday.addDays(1));
        QCOMPARE(sunday.DayNote, QStringLiteral("节假日【端午】：只播放一次性计划"));
        QCOMPARE(sunday.Playing(), 0);
        QCOMPARE(sunday.Lines.value(0).Reason, QStringLiteral("已禁用"));
        QCOMPARE(sunday.Lines.value(2).Reason, QStringLiteral("节假日【端午】不播放"));
    }

    // Every one-time plan due in a second moves in grid order; the grid
    // reloads meanwhile and no row is skipped or seen twice.
    void oneTimePlansOfOneSecond()
    {
        TEngineFixture f;
        const QString a = f.AddPlan(cPlanTypeOnce, "a", "2017-05-01", "08:00:00");
        const QString b = f.AddPlan(cPlanTypeOnce, "b", "2017-05-01", "08:00:00");
        const QString c = f.AddPlan(cPlanTypeOnce, "c", "2017-05-01", "08:00:00");
        const QString later = f.AddPlan(cPlanTypeOnce, "later", "2017-05-01", "09:00:00");
        f.LoadAll();
        QCOMPARE(f.Once.RowCount(), 4);
        f.TickAt(At(cTestDay, "08:00:00"));
        QCOMPARE(f.PlayingNames(), (QStringList{"a", "b", "c"}));
        for (const QString &id : {a, b, c})
            QCOMPARE(f.PlanStatus(id), cStatusWaiting);
        QCOMPARE(f.PlanStatus(later), cStatusEnabled);
        QCOMPARE(f.Once.RowCount(), 1);
        // Further ticks of the same second change nothing.
        f.TickAt(At(cTestDay, "08:00:00"));
        f.TickAt(At(cTestDay, "08:00:00"));
        QCOMPARE(f.PlayingNames(), (QStringList{"a", "b", "c"}));
        // The next start queues them again from the database.
        f.Playing.Clear();
        f.Schedule.GetOncePlayingList();
        QCOMPARE(f.PlayingNames(), (QStringList{"a", "b", "c"}));
    }

    void passedOneTimePlanNeverQueued()
    {
        TEngineFixture f;
        const QString id = f.AddPlan(cPlanTypeOnce, "missed", "2017-05-01", "07:59:59");
        f.LoadAll();
        for (const char *time : {"08:00:00", "08:00:01", "12:00:00", "23:59:59"})
            f.TickAt(At(cTestDay, time));
        QCOMPARE(f.PlayingNames(), QStringList());
        QCOMPARE(f.PlanStatus(id), cStatusEnabled);
    }

    // A plan is identified in the queue by type and name.
    void duplicates()
    {
        TEngineFixture f;
        f.AddPlan(cPlanTypeDay, "bell", "每天", "08:00:00");
        f.AddPlan(cPlanTypeDay, "bell", "每天", "08:00:05");
        f.AddPlan(cPlanTypeWeek, "bell", "周一", "08:00:05");
        const QString once1 = f.AddPlan(cPlanTypeOnce, "trip", "2017-05-01", "08:00:00");
        const QString once2 = f.AddPlan(cPlanTypeOnce, "trip", "2017-05-01", "08:00:05");
        f.LoadAll();
        for (int s = 0; s <= 6; ++s)
            f.TickAt(At(cTestDay, "08:00:00").addSecs(s));
        QCOMPARE(f.PlayingNames(), (QStringList{"trip", "bell", "bell"}));
        QCOMPARE(f.Playing.GetCell(PlanCell::PlanType, 2), cPlanTypeWeek);
        // The one-time plan refused as a duplicate still waits in the
        // database and comes back at the next start.
        QCOMPARE(f.PlanStatus(once1), cStatusWaiting);
        QCOMPARE(f.PlanStatus(once2), cStatusWaiting);
    }

    // A later tick of a second already examined looks again when a grid has
    // changed meanwhile: a plan saved or enabled in its own second, or the
    // queue row that kept a plan of the same name out has left.
    void sameSecondAfterAChange_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("plan added") << 0;
        QTest::newRow("plan enabled") << 1;
        QTest::newRow("namesake left the queue") << 2;
    }
    void sameSecondAfterAChange()
    {
        QFETCH(int, change);
        TEngineFixture f;
        const QDateTime due = At(cTestDay, "08:00:05");
        QString disabled;
        if (change == 1)
            disabled = f.AddPlan(cPlanTypeDay, "bell", "每天", "08:00:05", "23:59:59", QString(),
                                 cNoLimit, cNoLimit, cStatusDisabled);
        if (change == 2) {
            f.AddPlan(cPlanTypeDay, "bell", "每天", "08:00:00");
            f.AddPlan(cPlanTypeDay, "bell", "每天", "08:00:05");
        }
        f.LoadAll();
        f.TickAt(At(cTestDay, "08:00:00"));
        f.TickAt(due);
        const QStringList before = f.PlayingNames();
        QCOMPARE(before, change == 2 ? QStringList{"bell"} : QStringList());
        f.TickAt(due);
        QCOMPARE(f.PlayingNames(), before);
        switch (change) {
        case 0:
            f.AddPlan(cPlanTypeDay, "bell", "每天", "08:00:05");
            f.Schedule.GetPlanList(&f.Day, cPlanTypeDay);
            break;
        case 1:
            QVERIFY(f.Schedule.SetPlanStatusById(cPlanTypeDay, &f.Day, disabled, cStatusEnabled));
            break;
        default:
            f.Playing.DeleteRow(0);
            break;
        }
        f.TickAt(due);
        QCOMPARE(f.PlayingNames(), QStringList{"bell"});
        QCOMPARE(f.Playing.GetCell(PlanCell::BeginTime, 0), QStringLiteral("08:00:05"));
        // Queued once: the next ticks of the second leave it at that.
        f.TickAt(due);
        f.TickAt(due.addSecs(1));
        QCOMPARE(f.PlayingNames(), QStringList{"bell"});
    }

    void lateTicks_data()
    {
        QTest::addColumn<QDateTime>("previous");
        QTest::addColumn<QDateTime>("late");
        QTest::addColumn<QStringList>("queued");
        QTest::newRow("gap of 5 s") << At(cTestDay, "07:59:58") << At(cTestDay, "08:00:03")
                                    << QStringList{"at0", "at1", "at2"};
        QTest::newRow("gap of 60 s") << At(cTestDay, "07:59:30") << At(cTestDay, "08:00:30")
                                     << QStringList{"at0", "at1", "at2"};
        QTest::newRow("gap over a minute")
            << At(cTestDay, "07:59:00") << At(cTestDay, "08:00:03") << QStringList();
        QTest::newRow("clock moved back")
            << At(cTestDay, "08:10:00") << At(cTestDay, "08:00:03") << QStringList();
        QTest::newRow("other day")
            << At(cTestDay.addDays(-1), "07:59:58") << At(cTestDay, "08:00:03") << QStringList();
    }
    // The seconds between two ticks are examined in order, each plan once.
    void lateTicks()
    {
        QFETCH(QDateTime, previous);
        QFETCH(QDateTime, late);
        QFETCH(QStringList, queued);
        TEngineFixture f;
        f.AddPlan(cPlanTypeDay, "at2", "每天", "08:00:02");
        f.AddPlan(cPlanTypeOnce, "at1", "2017-05-01", "08:00:01");
        f.AddPlan(cPlanTypeDay, "at0", "每天", "08:00:00");
        f.LoadAll();
        f.TickAt(previous);
        f.TickAt(late);
        QCOMPARE(f.PlayingNames(), queued);
        f.TickAt(late);
        f.TickAt(late.addSecs(1));
        QCOMPARE(f.PlayingNames(), queued);
    }

    // A date that cannot be read keeps its row out and is reported once;
    // the other rows go on.
    void badDates()
    {
        TEngineFixture f;
        f.AddHoliday("bad", "2017-13-45", "2017-05-03");
        f.AddPlan(cPlanTypeDay, "ranged", "每天", "08:00:00", "09:00:00", "", "2017-04-01",
                  "not a date");
        f.AddPlan(cPlanTypeDay, "plain", "每天", "08:00:00");
        f.LoadAll();
        f.TickAt(At(cTestDay, "08:00:00"));
        QCOMPARE(f.PlayingNames(), QStringList{"plain"});
        QCOMPARE(f.Errors, (QStringList{cMsgBadDate.arg("节假日", "bad", "开始日期", "2017-13-45"),
                                        cMsgBadDate.arg(cPlanTypeDay, "ranged", "结束限制日期",
                                                        "not a date")}));
        f.TickAt(At(cTestDay, "08:00:00"));
        f.TickAt(At(cTestDay, "08:00:01"));
        QCOMPARE(f.Errors.size(), 2);

        // A changed text is reported again.
        Store().Database.Exec(TSql().Add("update tb_Holiday set BeginDate = ?", "2017/05/01"));
        f.Schedule.GetHolidayList();
        f.TickAt(At(cTestDay, "08:00:02"));
        QCOMPARE(f.Errors.size(), 3);
        QCOMPARE(f.Errors.last(), cMsgBadDate.arg("节假日", "bad", "开始日期", "2017/05/01"));
    }

    // Enabled rows whose kind, begin time or play date the scheduler cannot
    // read never play: each is said once, at the first tick, and again only
    // when its text changes; disabled rows and good rows say nothing.
    void unplayableRows()
    {
        TEngineFixture f;
        struct
        {
            QString Type, Name, PlayDate, Begin, Field, Text;
        } rows[] = {
            {cPlanTypeDay, "blank before", "每天", " 08:00:00", "开始时间", " 08:00:00"},
            {cPlanTypeDay, "blank after", "每天", "08:00:00 ", "开始时间", "08:00:00 "},
            {cPlanTypeDay, "letters", "每天", "abc", "开始时间", "abc"},
            {cPlanTypeDay, "hour 25", "每天", "25:00:00", "开始时间", "25:00:00"},
            {cPlanTypeDay, "no time", "每天", "", "开始时间", ""},
            {cPlanTypeWeek, "no weekday", "周", "08:00:00", "播放日期", "周"},
            {cPlanTypeWeek, "english weekday", "Monday", "08:00:00", "播放日期", "Monday"},
            {cPlanTypeMonth, "day 32", "每月 32 号", "08:00:00", "播放日期", "每月 32 号"},
            {cPlanTypeMonth, "no day", "每月  号", "08:00:00", "播放日期", "每月  号"},
            {cPlanTypeOnce, "short date", "2017-5-1", "08:00:00", "播放日期", "2017-5-1"},
        };
        QStringList expected;
        for (const auto &row : rows) {
            f.AddPlan(row.Type, row.Name, row.PlayDate, row.Begin);
            expected << cMsgUnplayable.arg(row.Type, row.Name, row.Field, row.Text);
        }
        f.AddPlan(cPlanTypeDay, "disabled", "每天", "abc", "23:59:59", QString(), cNoLimit,
                  cNoLimit, cStatusDisabled);
        f.AddPlan(cPlanTypeDay, "plain", "每天", "08:00:00");
        f.AddPlan(cPlanTypeWeek, "monday", "周一、五", "08:00:00");
        f.AddPlan(cPlanTypeMonth, "first", "每月 1 号", "08:00:00");
        f.LoadAll();
        f.TickAt(At(cTestDay, "08:00:00"));
        QCOMPARE(f.PlayingNames(), (QStringList{"plain", "monday", "first"}));
        QStringList errors = f.Errors;
        std::sort(errors.begin(), errors.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(errors, expected);
        f.TickAt(At(cTestDay, "08:00:01"));
        f.LoadAll();
        f.TickAt(At(cTestDay, "08:00:02"));
        QCOMPARE(f.Errors.size(), expected.size());
        Store().Database.Exec(
            TSql().Add("update tb_Plan set BeginTime = ? where PlanName = ?", "8:00", "letters"));
        f.LoadAll();
        f.TickAt(At(cTestDay, "08:00:03"));
        QCOMPARE(f.Errors.size(), expected.size() + 1);
        QCOMPARE(f.Errors.last(), cMsgUnplayable.arg(cPlanTypeDay, "letters", "开始时间", "8:00"));

        // A kind no list shows is said when the lists are loaded.
        f.AddPlan("每年定时播放", "yearly", "每年", "08:00:00");
        f.Schedule.ReportUnknownKinds();
        f.Schedule.ReportUnknownKinds();
        QCOMPARE(f.Errors.size(), expected.size() + 2);
        QCOMPARE(f.Errors.last(),
                 cMsgUnplayable.arg("每年定时播放", "yearly", "计划类型", "每年定时播放"));
    }

    // A range whose first day lies ahead is not read any further.
    void rangeEndReadOnlyWhenNeeded()
    {
        TEngineFixture f;
        f.AddPlan(cPlanTypeDay, "later", "每天", "08:00:00", "09:00:00", "", "2017-06-01",
                  "garbage");
        f.LoadAll();
        f.TickAt(At(cTestDay, "08:00:00"));
        QCOMPARE(f.PlayingNames(), QStringList());
        QCOMPARE(f.Errors, QStringList());
    }

    void statusUpdateFailure()
    {
        TEngineFixture f;
        const QString id = f.AddPlan(cPlanTypeOnce, "once", "2017-05-01", "08:00:00");
        f.LoadAll();
        // The table is locked out for writing by a trigger that fails.
        Store().Database.Exec(TSql().Add(
            "create trigger t before update on tb_Plan begin select raise(abort, 'no'); end"));
        f.TickAt(At(cTestDay, "08:00:00"));
        QCOMPARE(f.PlayingNames(), QStringList{"once"});
        QCOMPARE(f.PlanStatus(id), cStatusEnabled);
        QCOMPARE(f.Once.RowCount(), 1);
        QCOMPARE(f.Errors.size(), 1);
        // Tried again in the same second, not queued twice.
        f.TickAt(At(cTestDay, "08:00:00"));
        QCOMPARE(f.PlayingNames(), QStringList{"once"});
        QCOMPARE(f.Errors.size(), 2);
    }

    void runLogViews()
    {
        TEngineFixture f;
        const TPlan plan{"1",        cPlanTypeDay, cStatusEnabled, "Tom's bell", "每天",
                         "08:00:00", "08:01:00",   "/m.mp3",       cNoLimit,     cNoLimit};
        f.SetNow(At(cTestDay, "23:59:59"));
        QVERIFY(f.RunLog.AddLog(plan, cStatusDone));
        f.SetNow(At(cTestDay.addDays(1), "00:00:01"));
        QVERIFY(f.RunLog.AddLog(plan, cStatusUserStopped));
        f.RunLog.ShowLog(true);
        QCOMPARE(f.RunLog.LogTip(), cLogTipToday);
        QCOMPARE(f.Log.RowCount(), 1);
        QCOMPARE(f.Log.GetCell(LogCell::CreateTime, 0), QStringLiteral("2017-05-02 00:00:01"));
        QCOMPARE(f.Log.GetCell(LogCell::PlanName, 0), QStringLiteral("Tom's bell"));
        QCOMPARE(f.Log.GetCell(LogCell::Status, 0), cStatusUserStopped);
        f.RunLog.ShowLog(false);
        QCOMPARE(f.RunLog.LogTip(),
                 QStringLiteral("↓ 全部运行日志 (筛选: 请在列表框中点击鼠标右键)"));
        QCOMPARE(f.Log.RowCount(), 2);
        QCOMPARE(f.Log.GetCell(LogCell::RowNo, 1), QStringLiteral("2"));
        QCOMPARE(f.Log.GetCell(LogCell::CreateTime, 1), QStringLiteral("2017-05-01 23:59:59"));
        f.RunLog.DeleteAllLog();
        QCOMPARE(f.Log.RowCount(), 0);
        QCOMPARE(f.RunLog.LogTip(), cLogTipAll);
        f.SetNow(At(cTestDay.addDays(2), "08:00:00"));
        f.RunLog.ShowLog(true);
        QCOMPARE(f.Log.RowCount(), 0);
        QCOMPARE(f.RunLog.LogTip(), cLogTipToday);
    }

    // A long log is read a page at a time: the pages follow on exactly,
    // entries of one second across a page's edge included, labels going on;
    // a sort by a column reads the rest first and orders every entry.
    void runLogPages()
    {
        TEngineFixture f;
        constexpr int cEntries = 2 * TRunLog::cPageRows + 7;
        const TPlan plan{"1",        cPlanTypeDay, cStatusEnabled, "bell",   "每天",
                         "08:00:00", "08:01:00",   "/m.mp3",       cNoLimit, cNoLimit};
        Store().Database.Exec(TSql().Add("begin"));
        for (int i = 0; i < cEntries; ++i) {
            // Ten entries share each second, so seconds span page edges.
            const QDateTime at = At(cTestDay, "08:00:00").addSecs(i / 10);
            TPlan named = plan;
            named.PlanName = QStringLiteral("铃 %1").arg(cEntries - i, 4, 10, QChar('0'));
            QVERIFY(Store().Log.AddLog(at.toString(cFmtDateTime), named, cStatusDone));
        }
        Store().Database.Exec(TSql().Add("commit"));
        QStringList all;
        for (const TLogEntry &e : Store().Log.ShowLog(false, QString()))
            all << e.CreateTime + ' ' + e.PlanName;
        QCOMPARE(all.size(), cEntries);
        const auto shown = [&] {
            QStringList rows;
            for (int r = 0; r < f.Log.RowCount(); ++r) {
                if (f.Log.GetCell(LogCell::RowNo, r) != QString::number(r + 1))
                    return QStringList{QStringLiteral("label of row %1").arg(r)};
                rows << f.Log.GetCell(LogCell::CreateTime, r) + ' ' +
                            f.Log.GetCell(LogCell::PlanName, r);
            }
            return rows;
        };
        f.SetNow(At(cTestDay, "09:00:00"));
        for (const bool today : {false, true}) {
            f.RunLog.ShowLog(today);
            TGridModel *model = f.Log.Tree();
            for (int pages = 1; pages <= 3; ++pages) {
                QCOMPARE(f.Log.RowCount(), qMin(pages * TRunLog::cPageRows, cEntries));
                QCOMPARE(model->canFetchMore(QModelIndex()), pages < 3);
                model->fetchMore(QModelIndex());
            }
            QCOMPARE(shown(), all);
        }
        // A sort reads what is left before it orders the rows.
        for (int c = 0; c < LogCell::Count; ++c)
            f.Log.AddColumn(QString::number(c), 80, true);
        f.RunLog.ShowLog(false);
        QCOMPARE(f.Log.RowCount(), TRunLog::cPageRows);
        QVERIFY(f.Log.Tree()->HeaderClick(LogCell::PlanName, Qt::LeftButton));
        QCOMPARE(f.Log.RowCount(), cEntries);
        QVERIFY(!f.Log.Tree()->canFetchMore(QModelIndex()));
        // The first click sorts descending.
        QCOMPARE(f.Log.GetCell(LogCell::PlanName, 0), QStringLiteral("铃 %1").arg(cEntries));
        QCOMPARE(f.Log.GetCell(LogCell::PlanName, cEntries - 1), QStringLiteral("铃 0001"));
        // While sorted, every entry is read at once.
        f.RunLog.ShowLog(true);
        QCOMPARE(f.Log.RowCount(), cEntries);
        QVERIFY(f.Errors.isEmpty());
    }

    // A page that cannot be read is reported, and the rows shown stay.
    void runLogPageFails()
    {
        TEngineFixture f;
        const TPlan plan{"1",        cPlanTypeDay, cStatusEnabled, "bell",   "每天",
                         "08:00:00", "08:01:00",   "/m.mp3",       cNoLimit, cNoLimit};
        Store().Database.Exec(TSql().Add("begin"));
        for (int i = 0; i < TRunLog::cPageRows + 1; ++i)
            QVERIFY(Store().Log.AddLog("2017-05-01 08:00:00", plan, cStatusDone));
        Store().Database.Exec(TSql().Add("commit"));
        QStringList errors;
        f.RunLog.OnError = [&](const QString &AMsg) { errors << AMsg; };
        f.RunLog.ShowLog(false);
        QFile::remove(f.Folder.DbFile());
        f.Log.Tree()->fetchMore(QModelIndex());
        QCOMPARE(f.Log.RowCount(), TRunLog::cPageRows);
        QCOMPARE(errors.size(), 1);
        QVERIFY(!f.Log.Tree()->canFetchMore(QModelIndex()));
    }
};

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_Schedule.moc"
