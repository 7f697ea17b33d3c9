// The schedule moved from one program folder to another through its file:
// byte for byte, merged as the add rules merge, and nothing from a file
// that cannot be read.
#include "core/DataStore.h"
#include "core/PlanTransfer.h"
#include "tests/TestSupport.h"

#include <QTest>

namespace {

// Adds five plans of the four kinds, one holiday and one make-up workday. The brokenFiles rows
// depend on this order, naming plans by position: 1 考试, 3 午休, 4 升旗, 5 月会.
void Fill(TDataStore &AStore)
{
    // Every plan ends at 23:00:00 and plays a path with a comma and quotes. Giving ALimit sets the
    // range ALimit to 2027-12-31; leaving it out keeps both ends unlimited.
    const auto plan = [&](const QString &AType, const QString &AName, const QString &ADate,
                          const QString &ABegin, const QString &ALimit = cNoLimit) {
        QVERIFY(AStore.Plans.AddPlan(TPlan{"", AType, "", AName, ADate, ABegin, "23:00:00",
                                           "/音乐/a, \"b\".mp3", ALimit,
                                           ALimit == cNoLimit ? cNoLimit : "2027-12-31"}));
    };
    plan(cPlanTypeOnce, "考试", "2027-06-07", "09:00:00");
    // The only limited plan, so "2027-12-31" appears once in the export, which the "half a range"
    // row relies on.
    plan(cPlanTypeDay, "Tom's bell", "每天", "07:30:00", "2027-01-01");
    plan(cPlanTypeDay, "午休", "每天", "12:00:00");
    plan(cPlanTypeWeek, "升旗", "周一、五", "07:50:00");
    plan(cPlanTypeMonth, "月会", "每月 1 号", "15:00:00");
    // Disabling the month plan lets roundTrip check that a status crosses over, not just the
    // fields given to AddPlan.
    QVERIFY(AStore.Plans.SetAllPlansStatus(cStatusDisabled, cPlanTypeMonth));
    QVERIFY(AStore.Holidays.AddHoliday({"", cStatusEnabled, "国庆节", "2027-10-01", "2027-10-07"}));
    QVERIFY(AStore.Workdays.AddWorkday({"", cStatusEnabled, "补班", "2027-09-26", "周五"}));
}

} // namespace

class TestPlanTransfer : public QObject
{
    Q_OBJECT
private slots:
    // Exported, imported into an empty folder and exported again: the same
    // bytes, and every record added.
    void roundTrip()
    {
        TProgramFolder first;
        TDataStore a(first.Context());
        Fill(a);
        const QByteArray exported = ExportSchedule(a);
        TProgramFolder second;
        TDataStore b(second.Context());
        const TImportSummary summary = ImportSchedule(b, exported);
        QCOMPARE(summary.Error, QString());
        // 7 = 5 plans + 1 holiday + 1 workday.
        QCOMPARE(summary.Added.size(), 7);
        QCOMPARE(summary.Skipped.size(), 0);
        // The second export must equal the first byte for byte, so import has to restore
        // everything export writes.
        QCOMPARE(ExportSchedule(b), exported);
        QCOMPARE(b.Plans.GetPlanList(cPlanTypeMonth).value(0).Status, cStatusDisabled);
    }

    // Into a folder that has some of it: same-kind same-name plans, a taken
    // holiday name and a date with a make-up day are skipped, the rest added.
    void merge()
    {
        TProgramFolder first;
        TDataStore a(first.Context());
        Fill(a);
        TProgramFolder second;
        TDataStore b(second.Context());
        // Same kind and name as a's 12:00 午休, so a's copy is skipped and this 12:30 one stays.
        QVERIFY(b.Plans.AddPlan(TPlan{"", cPlanTypeDay, "", "午休", "每天", "12:30:00", "12:40:00",
                                      "/x.mp3", cNoLimit, cNoLimit}));
        // Same name but the week kind. a has no week plan of that name, so this is not a clash.
        QVERIFY(b.Plans.AddPlan(TPlan{"", cPlanTypeWeek, "", "午休", "周三", "12:30:00", "12:40:00",
                                      "/x.mp3", cNoLimit, cNoLimit}));
        // Different dates but the same name, so the holiday is skipped by name alone.
        QVERIFY(b.Holidays.AddHoliday({"", cStatusEnabled, "国庆节", "2026-10-01", "2026-10-07"}));
        // Different name but the same date, so the workday is skipped by date alone.
        QVERIFY(b.Workdays.AddWorkday({"", cStatusEnabled, "另一个", "2027-09-26", "周一"}));
        const TImportSummary summary = ImportSchedule(b, ExportSchedule(a));
        QCOMPARE(summary.Skipped, (QStringList{"每天定时播放【午休】", "节假日【国庆节】",
                                               "调休上班日【补班 2027-09-26】"}));
        // 7 records offered − 3 skipped = 4 added.
        QCOMPARE(summary.Added.size(), 4);
        // b's own 午休 plus the imported Tom's bell. a's 午休 was not added.
        QCOMPARE(b.Plans.GetPlanList(cPlanTypeDay).size(), 2);
        QCOMPARE(b.Plans.GetPlanList(cPlanTypeDay).value(1).BeginTime, QStringLiteral("12:30:00"));
        // The kept workday is b's, following 周一 rather than a's 周五.
        QCOMPARE(b.Workdays.GetWorkdayList().value(0).FollowWeekday, QStringLiteral("周一"));
    }

    // A file that is not the program's, or has a record it cannot read,
    // says why and adds nothing, not even the records before the fault.
    void brokenFiles_data()
    {
        // Each row replaces every occurrence of this text in a fresh export with "with", and
        // expects "error" to appear in the import error.
        QTest::addColumn<QByteArray>("replace");
        QTest::addColumn<QByteArray>("with");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << QByteArray("{") << QByteArray("[[")
                                  << "不是本软件导出的计划文件";
        QTest::newRow("other format") << QByteArray("TimingPlayMusic schedule")
                                      << QByteArray("something else") << "不是本软件导出的计划文件";
        QTest::newRow("newer version")
            << QByteArray("\"version\": 1") << QByteArray("\"version\": 2") << "版本（2）";
        QTest::newRow("unknown kind") << QByteArray("每月定时播放") << QByteArray("每年定时播放")
                                      << "第 5 条计划【月会】：计划类型“每年定时播放”";
        // Only 午休 begins at 12:00:00, and every end is 23:00:00, so this quoted value hits plan 3
        // alone.
        QTest::newRow("bad time") << QByteArray("\"12:00:00\"") << QByteArray("\"noon\"")
                                  << "第 3 条计划【午休】：时间“noon”须为 HH:mm:ss";
        // Blanks around a time would never match the clock's second.
        QTest::newRow("blank before a time")
            << QByteArray("\"begin\": \"12:00:00\"") << QByteArray("\"begin\": \" 12:00:00\"")
            << "第 3 条计划【午休】：时间“ 12:00:00”须为 HH:mm:ss";
        QTest::newRow("blank after a time")
            << QByteArray("\"begin\": \"12:00:00\"") << QByteArray("\"begin\": \"12:00:00 \"")
            << "第 3 条计划【午休】：时间“12:00:00 ”须为";
        QTest::newRow("hour 25") << QByteArray("\"begin\": \"12:00:00\"")
                                 << QByteArray("\"begin\": \"25:00:00\"") << "时间“25:00:00”";
        // A begin of 23:30:00 lies after the fixed 23:00:00 end.
        QTest::newRow("end before begin")
            << QByteArray("\"begin\": \"12:00:00\"") << QByteArray("\"begin\": \"23:30:00\"")
            << "第 3 条计划【午休】：结束时间 23:00:00 须晚于开始时间 23:30:00";
        QTest::newRow("no weekday") << QByteArray("\"周一、五\"") << QByteArray("\"周\"")
                                    << "第 4 条计划【升旗】：每周的计划的播放日期“周”";
        QTest::newRow("weekday text the scheduler cannot read")
            << QByteArray("\"周一、五\"") << QByteArray("\"Monday\"") << "播放日期“Monday”";
        QTest::newRow("day 32") << QByteArray("每月 1 号") << QByteArray("每月 32 号")
                                << "每月的计划的播放日期“每月 32 号”";
        QTest::newRow("one-time plan out of the years")
            << QByteArray("2027-06-07") << QByteArray("2207-06-07")
            << "第 1 条计划【考试】：日期 2207-06-07 须在 1900 年至 2100 年之间";
        // The begin limit stays 2027-01-01 while the end becomes unlimited, so only half the range
        // is set.
        QTest::newRow("half a range")
            << QByteArray("\"2027-12-31\"") << QByteArray("\"不限制\"") << "限制日期须同为";
        // The C++ text is a backslash and n, which JSON reads as a line break inside the name.
        QTest::newRow("line break in a name")
            << QByteArray("\"午休\"") << QByteArray("\"午\\n休\"") << "控制字符";
        // 2027-10-07 occurs only as the holiday's end date.
        QTest::newRow("bad holiday date") << QByteArray("2027-10-07") << QByteArray("2027-10-77")
                                          << "第 1 条节假日【国庆节】：日期“2027-10-77”";
        // 2027-10-01 to 2028-10-07 spans more than 366 days.
        QTest::newRow("holiday over a year")
            << QByteArray("2027-10-07") << QByteArray("2028-10-07")
            << "第 1 条节假日【国庆节】：2027-10-01 至 2028-10-07 超过了 366 天";
        QTest::newRow("holiday from year 1")
            << QByteArray("\"2027-10-01\"") << QByteArray("\"0001-10-01\"") << "1900 年至 2100 年";
        // Quoted "周五" occurs only in the workday, since the week plan's text is 周一、五.
        QTest::newRow("bad weekday") << QByteArray("\"周五\"") << QByteArray("\"Friday\"")
                                     << "第 1 条调休上班日【补班】：按星期“Friday”须为";
        // An unquoted 5 is a JSON number where text is expected.
        QTest::newRow("a field that is no text")
            << QByteArray("\"周五\"") << QByteArray("5") << "第 1 条调休上班日：无法读取";
    }
    void brokenFiles()
    {
        QFETCH(QByteArray, replace);
        QFETCH(QByteArray, with);
        QFETCH(QString, error);
        TProgramFolder first;
        TDataStore a(first.Context());
        Fill(a);
        QByteArray text = ExportSchedule(a);
        // Guards the row itself. If the export lacked this text, nothing would be broken and the
        // row would test a good file.
        QVERIFY2(text.contains(replace), replace.constData());
        text.replace(replace, with);
        TProgramFolder second;
        TDataStore b(second.Context());
        const TImportSummary summary = ImportSchedule(b, text);
        QVERIFY2(summary.Error.contains(error), qPrintable(summary.Error));
        // Importing must be all or nothing: the records read before the fault are not kept either.
        QVERIFY(summary.Added.isEmpty());
        for (const QString &type : {cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth})
            QVERIFY(b.Plans.GetPlanList(type).isEmpty());
        QVERIFY(b.Holidays.GetHolidayList().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlanTransfer)
#include "tst_PlanTransfer.moc"
