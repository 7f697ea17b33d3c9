// Holidays and make-up workdays loaded from calendar files written here, into
// a real database: what is read, what is added and skipped, and that a file
// that cannot be used changes nothing.
#include "core/CalendarImport.h"
#include "core/DataStore.h"
#include "core/ImportRules.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// A VCALENDAR around AEvents, lines ended with CR LF as the format wants.
QByteArray Calendar(const QStringList &AEvents)
{
    QStringList lines{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//holidays//ZH"};
    int uid = 0;
    for (const QString &event : AEvents) {
        lines << "BEGIN:VEVENT" << QStringLiteral("UID:%1@test").arg(++uid)
              << "DTSTAMP:20261201T000000Z";
        lines << event.split('|');
        lines << "END:VEVENT";
    }
    lines << "END:VCALENDAR";
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

QString Write(const TProgramFolder &AFolder, const QString &AName, const QByteArray &AText)
{
    const QString path = AFolder.Path() + '/' + AName;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(AText) != AText.size())
        qFatal("cannot write the calendar file");
    return path;
}

// What the database holds, one text a row.
QStringList Stored()
{
    QStringList rows;
    for (const THoliday &h : Store().Holidays.GetHolidayList())
        rows << QStringLiteral("H %1 %2 %3").arg(h.HolidayName, h.BeginDate, h.EndDate);
    for (const TWorkday &w : Store().Workdays.GetWorkdayList())
        rows << QStringLiteral("W %1 %2 %3").arg(w.WorkdayName, w.WorkDate, w.FollowWeekday);
    return rows;
}

const QByteArray cNationalDay2027 = Calendar({
    "SUMMARY:国庆节|DTSTART;VALUE=DATE:20271001|DTEND;VALUE=DATE:20271008",
    "SUMMARY:元旦|DTSTART;VALUE=DATE:20270101",
    "SUMMARY:国庆节 补班（按周五课表）|DTSTART;VALUE=DATE:20270925|DTEND;VALUE=DATE:20270926",
    "SUMMARY:调休上班|DESCRIPTION:上星期一的课|DTSTART;VALUE=DATE:20271009|"
    "DTEND;VALUE=DATE:20271011",
    "SUMMARY:运动会|DTSTART:20271020T080000|DTEND:20271021T000000",
});

} // namespace

class TestCalendarImport : public QObject
{
    Q_OBJECT
private slots:
    // A year's calendar: all-day events end the day before DTEND, worked
    // days become make-up workdays each, following the weekday they name
    // (Monday when they name none), and a second import adds nothing.
    void iCalendarYear()
    {
        TProgramFolder folder;
        const TCalendarRead read = ReadCalendarFile(Write(folder, "2027.ics", cNationalDay2027));
        QCOMPARE(read.Error, QString());
        const TImportSummary first = ImportCalendar(Store(), read.Entries);
        QCOMPARE(first.Error, QString());
        const QStringList expected{
            "H 元旦 2027-01-01 2027-01-01",   "H 国庆节 2027-10-01 2027-10-07",
            "H 运动会 2027-10-20 2027-10-20", "W 国庆节 补班（按周五课表） 2027-09-25 周五",
            "W 调休上班 2027-10-09 周一",     "W 调休上班 2027-10-10 周一"};
        QCOMPARE(Stored(), expected);
        QCOMPARE(first.Added.size(), 6);
        QCOMPARE(first.Skipped.size(), 0);

        const TImportSummary again = ImportCalendar(Store(), read.Entries);
        QCOMPARE(again.Added.size(), 0);
        QCOMPARE(again.Skipped.size(), 6);
        QCOMPARE(Stored(), expected);
        QVERIFY(ImportSummaryText(again).startsWith("添加了 0 项，跳过 6 项（已存在）。"));
    }

    // A holiday name already used for other dates (last year's) is stored
    // with its year; the same name and dates is skipped.
    void takenNamesGetTheYear()
    {
        TProgramFolder folder;
        QVERIFY(Store().Holidays.AddHoliday(
            THoliday{"", cStatusEnabled, "国庆节", "2026-10-01", "2026-10-07"}));
        QVERIFY(Store().Workdays.AddWorkday({"", cStatusEnabled, "已有", "2027-09-25", "周一"}));
        const TCalendarRead read = ReadICalendar(cNationalDay2027);
        const TImportSummary summary = ImportCalendar(Store(), read.Entries);
        QVERIFY(Stored().contains("H 国庆节 2027 2027-10-01 2027-10-07"));
        QVERIFY(Stored().contains("W 已有 2027-09-25 周一"));
        QCOMPARE(summary.Skipped.size(), 1);
        QCOMPARE(ImportCalendar(Store(), read.Entries).Added.size(), 0);
    }

    // The same entries from a CSV file, with a byte-order mark, a header,
    // quotes and a range of make-up days.
    void csv()
    {
        TProgramFolder folder;
        const QByteArray text = "\xEF\xBB\xBF"
                                "类型,名称,开始日期,结束日期,按星期\r\n"
                                "节假日,国庆节,2027-10-01,2027-10-07,\r\n"
                                "节假日,\"元旦, 新年\",2027/1/1,,\r\n"
                                "\r\n"
                                "调休上班,补班,2027-09-25,2027-09-26,周五\r\n";
        const TCalendarRead read = ReadCalendarFile(Write(folder, "2027.CSV", text));
        QCOMPARE(read.Error, QString());
        QCOMPARE(ImportCalendar(Store(), read.Entries).Added.size(), 4);
        QCOMPARE(Stored(), (QStringList{"H 元旦, 新年 2027-01-01 2027-01-01",
                                        "H 国庆节 2027-10-01 2027-10-07", "W 补班 2027-09-25 周五",
                                        "W 补班 2027-09-26 周五"}));
    }

    // The widest entries the rules allow go in whole: a holiday of a leap
    // year's 366 days, a month of make-up days and the first and last
    // years.
    void widestEntries()
    {
        TProgramFolder folder;
        const QByteArray text = "节假日,闰年,2028-01-01,2028-12-31,\n"
                                "节假日,最早,1900-01-01,,\n"
                                "调休上班,一个月,2027-01-01,2027-01-31,周二\n"
                                "调休上班,最晚,2100-12-31,,\n";
        const TCalendarRead read = ReadCalendarFile(Write(folder, "x.csv", text));
        QCOMPARE(read.Error, QString());
        QCOMPARE(ImportCalendar(Store(), read.Entries).Added.size(), 2 + 31 + 1);
        const QStringList stored = Stored();
        QVERIFY(stored.contains("H 闰年 2028-01-01 2028-12-31"));
        QVERIFY(stored.contains("H 最早 1900-01-01 1900-01-01"));
        QVERIFY(stored.contains("W 一个月 2027-01-31 周二"));
        QVERIFY(stored.contains("W 最晚 2100-12-31 周一"));
    }

    // An import stopped by the user stores nothing of what it had done.
    void cancelled()
    {
        TProgramFolder folder;
        const TCalendarRead read = ReadICalendar(cNationalDay2027);
        TImportControl control;
        control.Cancel = true;
        const TImportSummary summary = ImportCalendar(Store(), read.Entries, &control);
        QCOMPARE(summary.Error, cImportCancelled);
        QVERIFY(summary.Added.isEmpty());
        QCOMPARE(Stored(), QStringList());
        QCOMPARE(control.Total.load(), qint64(6));
    }

    // A file that cannot be used says why, in Chinese, and nothing of it is
    // stored, not even the lines before the fault.
    void brokenFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a calendar") << "x.ics" << QByteArray("hello\r\n") << "这不是日历文件";
        QTest::newRow("no events") << "x.ics" << Calendar({}) << "文件中没有日程";
        QTest::newRow("event without a start")
            << "x.ics" << Calendar({"SUMMARY:国庆节|DTSTART;VALUE=DATE:20271001", "SUMMARY:坏的"})
            << "第 2 个日程没有开始日期";
        QTest::newRow("event without a name")
            << "x.ics" << Calendar({"DTSTART;VALUE=DATE:20271001"}) << "第 1 个日程没有名称";
        QTest::newRow("csv kind") << "x.csv"
                                  << QByteArray("节假日,a,2027-01-01,,\n假期,b,2027-01-02,,\n")
                                  << "第 2 行：类型须为";
        QTest::newRow("csv reversed dates")
            << "x.csv" << QByteArray("节假日,a,2027-01-01,,\n节假日,b,2027-01-05,2027-01-02,\n")
            << "第 2 行：结束日期 2027-01-02 早于开始日期 2027-01-05";
        // Unbounded ranges would store a day for every date they cover.
        QTest::newRow("csv make-up days over all years")
            << "x.csv" << QByteArray("调休上班,补班,0001-01-01,9999-12-31,周一\n")
            << "第 1 行：日期 0001-01-01 须在 1900 年至 2100 年之间";
        QTest::newRow("csv make-up days over a century")
            << "x.csv" << QByteArray("调休上班,补班,2000-01-01,2099-12-31,周一\n")
            << "第 1 行：2000-01-01 至 2099-12-31 超过了 31 天";
        QTest::newRow("csv make-up days over 32 days")
            << "x.csv" << QByteArray("调休上班,补班,2027-01-01,2027-02-01,周一\n")
            << "超过了 31 天";
        QTest::newRow("csv holiday over 367 days")
            << "x.csv" << QByteArray("节假日,长假,2027-01-01,2028-01-02,\n") << "超过了 366 天";
        QTest::newRow("csv year 2101")
            << "x.csv" << QByteArray("节假日,a,2101-01-01,,\n") << "1900 年至 2100 年";
        QTest::newRow("csv unreadable date")
            << "x.csv" << QByteArray("节假日,a,2027-02-30,,\n") << "第 1 行：日期无法读取";
        QTest::newRow("ics make-up days over all years")
            << "x.ics"
            << Calendar({"SUMMARY:补班|DTSTART;VALUE=DATE:00010101|DTEND;VALUE=DATE:99991231"})
            << "第 1 个日程（补班）：日期 0001-01-01 须在 1900 年至 2100 年之间";
        QTest::newRow("ics holiday over a year")
            << "x.ics"
            << Calendar({"SUMMARY:长假|DTSTART;VALUE=DATE:20270101|DTEND;VALUE=DATE:20280103"})
            << "第 1 个日程（长假）：2027-01-01 至 2028-01-02 超过了 366 天";
        QTest::newRow("over the size cap")
            << "big.csv" << QByteArray(20 * 1024 * 1024 + 1, '\n') << "文件大于 20 MB，不能导入";
        QTest::newRow("csv weekday")
            << "x.csv" << QByteArray("调休上班,a,2027-01-01,,星期八\n") << "第 1 行：按星期须为";
        QTest::newRow("csv empty") << "x.csv" << QByteArray("类型,名称\n") << "文件中没有";
        QTest::newRow("missing file") << "" << QByteArray() << "无法打开文件";
    }
    void brokenFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        TProgramFolder folder;
        const QString path =
            name.isEmpty() ? folder.Path() + "/none.ics" : Write(folder, name, text);
        const TCalendarRead read = ReadCalendarFile(path);
        QVERIFY2(read.Error.contains(error), qPrintable(read.Error));
        QVERIFY(read.Entries.isEmpty());
        QVERIFY(Stored().isEmpty());
    }

    // A database that cannot take the writes keeps what it had: the import
    // is all or nothing.
    void readOnlyDatabase()
    {
        TProgramFolder folder;
        Store();
        QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", folder.Path()}), 0);
        const TAsUnprivileged plainUser;
        QVERIFY(QFile::setPermissions(folder.DbFile(), QFile::ReadOwner | QFile::ReadOther));
        TDataStore store(folder.Context());
        const TImportSummary summary =
            ImportCalendar(store, ReadICalendar(cNationalDay2027).Entries);
        QVERIFY(!summary.Error.isEmpty());
        QVERIFY(summary.Added.isEmpty());
        QVERIFY(ImportSummaryText(summary).startsWith("导入失败，什么也没有添加"));
        QVERIFY(store.Holidays.GetHolidayList().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCalendarImport)
#include "tst_CalendarImport.moc"
