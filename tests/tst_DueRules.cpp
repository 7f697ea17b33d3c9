// The due rules, the holiday rule and the second ticker on their own: plain
// records and dates, no database, grid or window.
#include "core/DueRules.h"
#include "core/FormatHelper.h"
#include "core/SecondTicker.h"
#include "platform/Clock.h"
#include "tests/TestSupport.h"

#include <QTest>

// Each slot that has a companion _data slot runs once for each row that companion adds.
// Throughout, cTestDay is Monday 2017-05-01: the "one-time today" row queues the date 2017-05-01
// on it, and addDays(2), (4) and (6) serve as Wednesday, Friday and Sunday.
class TestDueRules : public QObject
{
    Q_OBJECT
private slots:
    // Each row is a plan's type, its play-date text, its date range and its status, the day it is
    // tested on, and whether it is queued at its start time on that day.
    void dueRules_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("playDate");
        QTest::addColumn<QString>("limitBegin");
        QTest::addColumn<QString>("limitEnd");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("queued");
        // cNoLimit leaves an end of the range open. The rows use it for both ends unless they test
        // ranges.
        const QString none = cNoLimit;
        const QString on = cStatusEnabled;
        QTest::newRow("daily") << cPlanTypeDay << "每天" << none << none << on << cTestDay << true;
        QTest::newRow("daily disabled") << cPlanTypeDay << "每天" << none << none
                                        << QString(cStatusDisabled) << cTestDay << false;
        // The weekly rows with "周一、三、五" queue on Monday, Wednesday and Friday (cTestDay plus 0, 2
        // and 4 days), and not on Tuesday (+1) or Sunday (+6).
        QTest::newRow("weekly mon wed fri on monday")
            << cPlanTypeWeek << "周一、三、五" << none << none << on << cTestDay << true;
        QTest::newRow("weekly mon wed fri on wednesday")
            << cPlanTypeWeek << "周一、三、五" << none << none << on << cTestDay.addDays(2) << true;
        QTest::newRow("weekly mon wed fri on friday")
            << cPlanTypeWeek << "周一、三、五" << none << none << on << cTestDay.addDays(4) << true;
        QTest::newRow("weekly mon wed fri on tuesday")
            << cPlanTypeWeek << "周一、三、五" << none << none << on << cTestDay.addDays(1)
            << false;
        QTest::newRow("weekly mon wed fri on sunday") << cPlanTypeWeek << "周一、三、五" << none
                                                      << none << on << cTestDay.addDays(6) << false;
        QTest::newRow("weekly sunday on sunday")
            << cPlanTypeWeek << "周日" << none << none << on << cTestDay.addDays(6) << true;
        QTest::newRow("weekly sunday on saturday")
            << cPlanTypeWeek << "周日" << none << none << on << cTestDay.addDays(5) << false;
        // The monthly rows match on the day of the month and nothing else.
        QTest::newRow("monthly 5 on the 5th")
            << cPlanTypeMonth << "每月 5 号" << none << none << on << QDate(2017, 5, 5) << true;
        QTest::newRow("monthly 5 on the 15th")
            << cPlanTypeMonth << "每月 5 号" << none << none << on << QDate(2017, 5, 15) << false;
        QTest::newRow("monthly 15 on the 5th")
            << cPlanTypeMonth << "每月 15 号" << none << none << on << QDate(2017, 5, 5) << false;
        // A plan for the 31st plays on January 31. It does not fall back to April 30, the last day
        // of a shorter month, nor does it carry over to May 1.
        QTest::newRow("monthly 31 on january 31")
            << cPlanTypeMonth << "每月 31 号" << none << none << on << QDate(2017, 1, 31) << true;
        QTest::newRow("monthly 31 on april 30")
            << cPlanTypeMonth << "每月 31 号" << none << none << on << QDate(2017, 4, 30) << false;
        QTest::newRow("monthly 31 on may 1")
            << cPlanTypeMonth << "每月 31 号" << none << none << on << QDate(2017, 5, 1) << false;
        // A one-time plan plays only on the date it names.
        QTest::newRow("one-time today")
            << cPlanTypeOnce << "2017-05-01" << none << none << on << cTestDay << true;
        QTest::newRow("one-time other day")
            << cPlanTypeOnce << "2017-05-02" << none << none << on << cTestDay << false;
        // Date ranges: only the days from the first to the last, both in.
        QTest::newRow("range before") << cPlanTypeDay << "每天"
                                      << "2017-05-02"
                                      << "2017-05-05" << on << cTestDay << false;
        QTest::newRow("range first day") << cPlanTypeDay << "每天"
                                         << "2017-05-01"
                                         << "2017-05-05" << on << cTestDay << true;
        QTest::newRow("range last day") << cPlanTypeDay << "每天"
                                        << "2017-04-20"
                                        << "2017-05-01" << on << cTestDay << true;
        QTest::newRow("range after") << cPlanTypeDay << "每天"
                                     << "2017-04-20"
                                     << "2017-04-30" << on << cTestDay << false;
        QTest::newRow("range one day") << cPlanTypeWeek << "周一"
                                       << "2017-05-01"
                                       << "2017-05-01" << on << cTestDay << true;
        // May 1 is the 1st of its month, but it lies before the range of June to December, so the
        // range alone keeps this plan silent.
        QTest::newRow("range monthly outside") << cPlanTypeMonth << "每月 1 号"
                                               << "2017-06-01"
                                               << "2017-12-31" << on << cTestDay << false;
    }
    // The plan starts at 08:00:00. The same TDateFault collects any fault across every call in the
    // row.
    void dueRules()
    {
        QFETCH(QString, type);
        QFETCH(QString, playDate);
        QFETCH(QString, limitBegin);
        QFETCH(QString, limitEnd);
        QFETCH(QString, status);
        QFETCH(QDate, today);
        QFETCH(bool, queued);
        const TPlan plan{"1",        type,       status,   "p",        playDate,
                         "08:00:00", "08:30:00", "/m.mp3", limitBegin, limitEnd};
        TDateFault fault;
        // A second on either side of the start is never due, even in a queued row. Due means the
        // start second itself.
        QVERIFY(!IsPlanDue(plan, At(today, "07:59:59"), false, &fault));
        QVERIFY(!IsPlanDue(plan, At(today, "08:00:01"), false, &fault));
        QCOMPARE(IsPlanDue(plan, At(today, "08:00:00"), false, &fault), queued);
        // PlaysOnDate ignores the status. The "daily disabled" row has queued false but status
        // disabled, so PlaysOnDate is expected to be true.
        QCOMPARE(PlaysOnDate(plan, today), queued || status != cStatusEnabled);
        // On a holiday only one-time plans play.
        QCOMPARE(IsPlanDue(plan, At(today, "08:00:00"), true, &fault),
                 queued && type == cPlanTypeOnce);
        // No row here holds an unreadable date, so the fault field stays empty after all four
        // calls.
        QCOMPARE(fault.Field, QString());
    }

    // Make-up workdays: a working day whatever the holidays say, whose
    // weekly plans are those of the weekday it follows; daily plans play as
    // on any workday and monthly plans follow the calendar date. 2017-05-06
    // is a Saturday inside the holiday of 2017-05-01 to 2017-05-07.
    void makeUpDays_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("playDate");
        QTest::addColumn<QString>("limitBegin");
        // An empty status adds no workday record for the Saturday at all, so the day is a plain
        // Saturday.
        QTest::addColumn<QString>("workdayStatus"); // empty: no make-up day
        QTest::addColumn<QString>("follows");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<bool>("due");
        const QString on = cStatusEnabled, off = cStatusDisabled, none = cNoLimit;
        QTest::newRow("weekly Monday on a Saturday following Monday")
            << cPlanTypeWeek << "周一" << none << on << "周一" << false << true;
        QTest::newRow("weekly Saturday on a Saturday following Monday")
            << cPlanTypeWeek << "周六" << none << on << "周一" << false << false;
        QTest::newRow("weekly Monday, Saturday following Friday")
            << cPlanTypeWeek << "周一、三" << none << on << "周五" << false << false;
        QTest::newRow("daily on a make-up day inside a holiday")
            << cPlanTypeDay << "每天" << none << on << "周一" << true << true;
        QTest::newRow("weekly on a make-up day inside a holiday")
            << cPlanTypeWeek << "周一" << none << on << "周一" << true << true;
        QTest::newRow("daily on the holiday, no make-up day")
            << cPlanTypeDay << "每天" << none << ""
            << "" << true << false;
        QTest::newRow("monthly on its calendar date, a make-up day")
            << cPlanTypeMonth << "每月 6 号" << none << on << "周一" << true << true;
        QTest::newRow("monthly on another date, a make-up day")
            << cPlanTypeMonth << "每月 1 号" << none << on << "周一" << true << false;
        QTest::newRow("disabled make-up day leaves the holiday")
            << cPlanTypeDay << "每天" << none << off << "周一" << true << false;
        QTest::newRow("disabled make-up day, weekly Monday")
            << cPlanTypeWeek << "周一" << none << off << "周一" << false << false;
        // The follows text must be in the "周一" form. With "星期一" the record follows no weekday, so
        // a weekly Monday plan does not play on the Saturday.
        QTest::newRow("make-up day naming no weekday is none")
            << cPlanTypeWeek << "周一" << none << on << "星期一" << false << false;
        // This row's range runs from 2017-05-07 to 2017-12-31, which starts the day after the
        // make-up Saturday.
        QTest::newRow("range starts after the make-up day")
            << cPlanTypeWeek << "周一"
            << "2017-05-07" << on << "周一" << false << false;
        QTest::newRow("one-time plan on a make-up day")
            << cPlanTypeOnce << "2017-05-06" << none << on << "周一" << true << true;
    }
    void makeUpDays()
    {
        QFETCH(QString, type);
        QFETCH(QString, playDate);
        QFETCH(QString, limitBegin);
        QFETCH(QString, workdayStatus);
        QFETCH(QString, follows);
        QFETCH(bool, holiday);
        QFETCH(bool, due);
        // 2017-05-06 is the only day tested for dueness. The holiday, when added, covers it.
        const QDate saturday(2017, 5, 6);
        // An open begin keeps the end open too. Otherwise the range ends on 2017-12-31, which
        // leaves 2017-05-06 outside any range that begins on 2017-05-07.
        const QString limitEnd = limitBegin == cNoLimit ? cNoLimit : QStringLiteral("2017-12-31");
        const TPlan plan{"1",        type,       cStatusEnabled, "p",        playDate,
                         "08:00:00", "08:30:00", "/m.mp3",       limitBegin, limitEnd};
        QList<THoliday> holidays;
        if (holiday)
            holidays << THoliday{"1", cStatusEnabled, "劳动节", "2017-05-01", "2017-05-07"};
        // A workday on another date is always present. It shows that only the record dated on the
        // day tested shapes that day's rule.
        QList<TWorkday> workdays{{"1", cStatusEnabled, "别的日子", "2017-05-13", "周三"}};
        if (!workdayStatus.isEmpty())
            workdays << TWorkday{"2", workdayStatus, "调休", "2017-05-06", follows};
        int faults = 0;
        // DayRuleOf gathers the holidays and make-up days into one rule for the day. The callback
        // counts unreadable holidays, and none is expected.
        const TDayRule rule = DayRuleOf(holidays, workdays, saturday,
                                        [&](const THoliday &, const TDateFault &) { ++faults; });
        // The rule stands in for the holiday flag of the first IsPlanDue overload. Again only the
        // exact start second is due.
        QCOMPARE(IsPlanDue(plan, At(saturday, "08:00:00"), rule), due);
        QVERIFY(!IsPlanDue(plan, At(saturday, "08:00:01"), rule));
        QCOMPARE(faults, 0);
        // The day after is no make-up day: a weekly Monday plan keeps to
        // Mondays.
        const TDayRule sunday = DayRuleOf(holidays, workdays, saturday.addDays(1),
                                          [](const THoliday &, const TDateFault &) {});
        // Sunday 2017-05-07 has no workday record, so it follows no weekday (0). It is a holiday
        // just when the holiday of May 1 to 7 was added.
        QCOMPARE(sunday.FollowWeekday, 0);
        QCOMPARE(sunday.Holiday, holiday);
    }

    // Each row is a holiday's begin and end, its status, whether it covers cTestDay (2017-05-01),
    // and which field, if any, is reported as unreadable.
    void holidayCovers_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("covers");
        QTest::addColumn<QString>("faultField");
        const QString on = cStatusEnabled;
        // Both ends count: a holiday ending or beginning on the day covers it.
        QTest::newRow("ends today") << "2017-04-29"
                                    << "2017-05-01" << on << true << "";
        QTest::newRow("begins today") << "2017-05-01"
                                      << "2017-05-03" << on << true << "";
        QTest::newRow("one day") << "2017-05-01"
                                 << "2017-05-01" << on << true << "";
        QTest::newRow("ended yesterday") << "2017-04-29"
                                         << "2017-04-30" << on << false << "";
        QTest::newRow("begins tomorrow") << "2017-05-02"
                                         << "2017-05-03" << on << false << "";
        QTest::newRow("disabled") << "2017-04-29"
                                  << "2017-05-03" << QString(cStatusDisabled) << false << "";
        // An unreadable begin makes the holiday cover nothing and names the begin field.
        QTest::newRow("begin unreadable") << "2017-13-45"
                                          << "2017-05-03" << on << false << cFieldBeginDate;
        QTest::newRow("end unreadable") << "2017-04-29"
                                        << "soon" << on << false << cFieldEndDate;
        // The end is not read when the holiday has not begun.
        QTest::newRow("end not needed") << "2017-06-01"
                                        << "soon" << on << false << "";
        // A disabled holiday is not read at all, so its unreadable dates raise no fault.
        QTest::newRow("disabled unreadable") << "x"
                                             << "y" << QString(cStatusDisabled) << false << "";
    }
    void holidayCovers()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, status);
        QFETCH(bool, covers);
        QFETCH(QString, faultField);
        TDateFault fault;
        // The fault is filled only when a date could not be read. Otherwise its field stays empty.
        QCOMPARE(HolidayCovers(THoliday{"1", status, "h", begin, end}, cTestDay, &fault), covers);
        QCOMPARE(fault.Field, faultField);
    }

    // The first holiday that covers the day ends the search; unreadable
    // holidays before it are reported, the ones after it are not read.
    void holidayListReportsFaultsOnTheWay()
    {
        // The holidays are checked in list order: a broken one, one that covers cTestDay, and a
        // broken one after it.
        const QList<THoliday> holidays{
            {"1", cStatusEnabled, "broken", "2017-13-01", "2017-05-03"},
            {"2", cStatusEnabled, "五一", "2017-04-29", "2017-05-01"},
            {"3", cStatusEnabled, "later broken", "x", "y"},
        };
        QStringList reported;
        // Each report is written as the holiday's name, then the fault's field, then the text that
        // could not be read.
        const auto onFault = [&](const THoliday &AHoliday, const TDateFault &AFault) {
            reported << AHoliday.HolidayName + ' ' + AFault.Field + ' ' + AFault.Text;
        };
        // On cTestDay the search ends at the second holiday, so only the first broken one is
        // reported.
        QVERIFY(IsHoliday(holidays, cTestDay, onFault));
        QCOMPARE(reported, QStringList{"broken 开始日期 2017-13-01"});
        reported.clear();
        // On 2017-05-08 no holiday covers the day, so all three are read and both broken ones are
        // reported. Each gives one report, on its begin; its end is not read after that.
        QVERIFY(!IsHoliday(holidays, cTestDay.addDays(7), onFault));
        QCOMPARE(reported, (QStringList{"broken 开始日期 2017-13-01", "later broken 开始日期 x"}));
    }

    void rangeFaults_data()
    {
        QTest::addColumn<QString>("limitBegin");
        QTest::addColumn<QString>("limitEnd");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // A date with slashes counts as unreadable in the range, and the fault carries the text as
        // stored.
        QTest::newRow("begin") << "2017/04/01"
                               << "2017-06-01" << cFieldLimitBeginDate << "2017/04/01";
        QTest::newRow("end") << "2017-04-01"
                             << "not a date" << cFieldLimitEndDate << "not a date";
        // The range begins on 2017-06-01, after cTestDay, so the end "garbage" is never read and
        // no fault is set.
        QTest::newRow("end not needed before the range") << "2017-06-01"
                                                         << "garbage"
                                                         << ""
                                                         << "";
    }
    // A range date that cannot be read keeps the plan silent and says which.
    void rangeFaults()
    {
        QFETCH(QString, limitBegin);
        QFETCH(QString, limitEnd);
        QFETCH(QString, field);
        QFETCH(QString, text);
        const TPlan plan{
            "1",        cPlanTypeDay, cStatusEnabled, "p",     cPlayDateDaily, "08:00:00",
            "09:00:00", "",           limitBegin,     limitEnd};
        TDateFault fault;
        // A plan with an unreadable range never comes due, even at its exact start second.
        QVERIFY(!IsPlanDue(plan, At(cTestDay, "08:00:00"), false, &fault));
        QCOMPARE(fault.Field, field);
        QCOMPARE(fault.Text, text);
    }

    // Each row is the last second taken, the current time, and how many seconds should be examined
    // and from which one. The list always ends at now.
    void secondsBetween_data()
    {
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDateTime>("first");
        // An invalid last time, as on the first tick, gives only now.
        QTest::newRow("first tick")
            << QDateTime() << At(cTestDay, "08:00:00") << 1 << At(cTestDay, "08:00:00");
        QTest::newRow("next second") << At(cTestDay, "07:59:59") << At(cTestDay, "08:00:00") << 1
                                     << At(cTestDay, "08:00:00");
        QTest::newRow("same second again") << At(cTestDay, "08:00:00") << At(cTestDay, "08:00:00")
                                           << 1 << At(cTestDay, "08:00:00");
        // 07:59:58 to 08:00:03 gives the five seconds 07:59:59 through 08:00:03. A late tick
        // catches up on each second it missed.
        QTest::newRow("late by 5 s") << At(cTestDay, "07:59:58") << At(cTestDay, "08:00:03") << 5
                                     << At(cTestDay, "07:59:59");
        // 07:59:00 to 08:00:00 gives 07:59:01 through 08:00:00, sixty seconds, the largest
        // catch-up these rows show.
        QTest::newRow("late by 60 s") << At(cTestDay, "07:59:00") << At(cTestDay, "08:00:00") << 60
                                      << At(cTestDay, "07:59:01");
        // At 61 seconds the catch-up is dropped, and only now is examined.
        QTest::newRow("gap over a minute") << At(cTestDay, "07:58:59") << At(cTestDay, "08:00:00")
                                           << 1 << At(cTestDay, "08:00:00");
        // A clock that moved back gives only now, not the seconds between.
        QTest::newRow("clock moved back") << At(cTestDay, "08:10:00") << At(cTestDay, "08:00:00")
                                          << 1 << At(cTestDay, "08:00:00");
        // Crossing midnight gives only now, even though the gap is only three seconds.
        QTest::newRow("over midnight") << At(cTestDay.addDays(-1), "23:59:58")
                                       << At(cTestDay, "00:00:01") << 1 << At(cTestDay, "00:00:01");
    }
    void secondsBetween()
    {
        QFETCH(QDateTime, last);
        QFETCH(QDateTime, now);
        QFETCH(int, count);
        QFETCH(QDateTime, first);
        const QList<QDateTime> seconds = TSecondTicker::SecondsBetween(last, now);
        QCOMPARE(seconds.size(), count);
        QCOMPARE(seconds.first(), first);
        QCOMPARE(seconds.last(), now);
        // The seconds are consecutive: each one is exactly one second after the one before.
        for (int i = 1; i < seconds.size(); ++i)
            QCOMPARE(seconds[i - 1].secsTo(seconds[i]), 1);
    }

    // Ticks within a second give nothing unless asked to look again; the
    // milliseconds of the clock never reach the seconds examined.
    void tickerTakesEachSecondOnce()
    {
        // The clock starts 400 ms into 08:00:00, and the ticker is expected to drop the
        // milliseconds.
        TFixedClock clock(QDateTime(cTestDay, QTime(8, 0, 0, 400)));
        TSecondTicker ticker;
        QCOMPARE(ticker.Take(clock), QList<QDateTime>{At(cTestDay, "08:00:00")});
        clock.AdvanceMs(300);
        // At 08:00:00.700 the second has already been taken, so nothing is given.
        QCOMPARE(ticker.Take(clock), QList<QDateTime>());
        // Passing true gives the current second again, although it was taken before.
        QCOMPARE(ticker.Take(clock, true), QList<QDateTime>{At(cTestDay, "08:00:00")});
        // 2400 ms more brings the clock to 08:00:03.100. The seconds 01, 02 and 03 have not been
        // taken yet, so all three are given in order.
        clock.AdvanceMs(2400);
        QCOMPARE(ticker.Take(clock),
                 (QList<QDateTime>{At(cTestDay, "08:00:01"), At(cTestDay, "08:00:02"),
                                   At(cTestDay, "08:00:03")}));
        // Nothing is given until the clock reaches a second not yet taken.
        QCOMPARE(ticker.Take(clock), QList<QDateTime>());
    }
};

// The tests run without a QApplication, so nothing here can create a widget.
QTEST_APPLESS_MAIN(TestDueRules)
#include "tst_DueRules.moc"
