// Holidays and make-up workdays loaded from calendar files written here, into
// a real database: what is read, what is added and skipped, and that a file
// that cannot be used changes nothing.
#include "core/CalendarImport.h"
#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/ImportRules.h"
#include "tests/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTimeZone>

namespace {

// A VCALENDAR around AEvents, lines ended with CR LF as the format wants.
QByteArray Calendar(const QStringList &AEvents)
{
    QStringList lines{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//holidays//ZH"};
    // UID counter, pre-incremented, so the events get "1@test", "2@test" and so on, each distinct
    // within the calendar.
    int uid = 0;
    for (const QString &event : AEvents) {
        lines << "BEGIN:VEVENT" << QStringLiteral("UID:%1@test").arg(++uid)
              << "DTSTAMP:20261201T000000Z";
        // A property value cannot contain '|', since every '|' starts a new line here. An empty
        // AEvents still gives a calendar, one with no events, which the "no events" case uses.
        lines << event.split('|');
        lines << "END:VEVENT";
    }
    lines << "END:VCALENDAR";
    // join only puts CR LF between lines, so one more is appended to end END:VCALENDAR as well.
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

// Writes AText into the folder under AName and returns the full path for ReadCalendarFile. A
// failed open or a short write stops the whole run through qFatal, so a later read error can only
// come from the content.
QString Write(const TProgramFolder &AFolder, const QString &AName, const QByteArray &AText)
{
    const QString path = AFolder.Path() + '/' + AName;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(AText) != AText.size())
        qFatal("cannot write the calendar file");
    return path;
}

// Five events, one for each shape the importer must handle. An all-day range with an exclusive
// DTEND (10-01 to 10-08 gives 10-01..10-07). A start with no end (one day). A one-day 补班 naming
// 周五. A two-day 调休上班 (10-09 to 10-11 gives 10-09 and 10-10). A timed event from 08:00 to the next
// midnight, which counts as 10-20 alone. Together they yield three holidays and three make-up
// days.
const QByteArray cNationalDay2027 = Calendar({
    "SUMMARY:国庆节|DTSTART;VALUE=DATE:20271001|DTEND;VALUE=DATE:20271008",
    "SUMMARY:元旦|DTSTART;VALUE=DATE:20270101",
    "SUMMARY:国庆节 补班（按周五课表）|DTSTART;VALUE=DATE:20270925|DTEND;VALUE=DATE:20270926",
    "SUMMARY:调休上班|DESCRIPTION:上星期一的课|DTSTART;VALUE=DATE:20271009|"
    "DTEND;VALUE=DATE:20271011",
    "SUMMARY:运动会|DTSTART:20271020T080000|DTEND:20271021T000000",
});

} // namespace

// Each slot creates its own TProgramFolder before touching Store(). The exact StoredCalendar()
// comparisons depend on the store holding nothing but what that slot put there.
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
        // Error stays empty when the file has entries that can be used, so the import below gets
        // all five events.
        const TCalendarRead read = ReadCalendarFile(Write(folder, "2027.ics", cNationalDay2027));
        QCOMPARE(read.Error, QString());
        const TImportSummary first = ImportCalendar(Store(), read.Entries);
        QCOMPARE(first.Error, QString());
        const QStringList expected{
            "H 元旦 2027-01-01 2027-01-01",   "H 国庆节 2027-10-01 2027-10-07",
            "H 运动会 2027-10-20 2027-10-20", "W 国庆节 补班（按周五课表） 2027-09-25 周五",
            "W 调休上班 2027-10-09 周一",     "W 调休上班 2027-10-10 周一"};
        QCOMPARE(StoredCalendar(), expected);
        // Five events give six additions: 国庆节, 元旦 and 运动会 as holidays, plus the 09-25 补班 and each
        // of the two days of 调休上班 as separate make-up days.
        QCOMPARE(first.Added.size(), 6);
        QCOMPARE(first.Skipped.size(), 0);

        // The same entries again find every one already stored: 0 added, all 6 skipped, and the
        // stored list is unchanged.
        const TImportSummary again = ImportCalendar(Store(), read.Entries);
        QCOMPARE(again.Added.size(), 0);
        QCOMPARE(again.Skipped.size(), 6);
        QCOMPARE(StoredCalendar(), expected);
        // The summary text gives the added count first, then the skipped count, explained as
        // already present.
        QVERIFY(ImportSummaryText(again).startsWith("添加了 0 项，跳过 6 项（已存在）。"));
    }

    // A holiday name already used for other dates (last year's) is stored
    // with its year; the same dates under any name, or a make-up day on a
    // date that has one, are already there.
    void takenNamesGetTheYear()
    {
        TProgramFolder folder;
        // A 国庆节 from 2026 already holds that name for other dates, so the 2027 range is stored as
        // "国庆节 2027" rather than under the bare name.
        QVERIFY(Store().Holidays.AddHoliday(
            THoliday{"", cStatusEnabled, "国庆节", "2026-10-01", "2026-10-07"}));
        // Same dates as the file's 元旦, under another name. The dates decide, so 元旦 counts as
        // already present and is not added.
        QVERIFY(Store().Holidays.AddHoliday(
            THoliday{"", cStatusEnabled, "New Year", "2027-01-01", "2027-01-01"}));
        // A make-up day already on 09-25 keeps its own name and weekday 周一. The file's 补班 for that
        // date, which names 周五, is skipped rather than replacing it.
        QVERIFY(Store().Workdays.AddWorkday({"", cStatusEnabled, "已有", "2027-09-25", "周一"}));
        // ReadICalendar reads the bytes directly, with no file on disk.
        const TCalendarRead read = ReadICalendar(cNationalDay2027);
        const TImportSummary summary = ImportCalendar(Store(), read.Entries);
        QVERIFY(StoredCalendar().contains("H 国庆节 2027 2027-10-01 2027-10-07"));
        QVERIFY(!StoredCalendar().contains("H 元旦 2027-01-01 2027-01-01"));
        QVERIFY(StoredCalendar().contains("W 已有 2027-09-25 周一"));
        // The two skipped entries are 元旦 and the 09-25 make-up day.
        QCOMPARE(summary.Skipped.size(), 2);
        // A repeat import must recognise "国庆节 2027" as the file's 国庆节, so nothing at all is added
        // the second time.
        QCOMPARE(ImportCalendar(Store(), read.Entries).Added.size(), 0);
    }

    // The same entries from a CSV file, with a byte-order mark, a header,
    // quotes and a range of make-up days.
    void csv()
    {
        TProgramFolder folder;
        // The file begins with the UTF-8 byte-order mark and uses CR LF lines. The header row is
        // not an entry, and the quoted name keeps its comma. 2027/1/1 with an empty end date
        // becomes the single day 2027-01-01, and the blank line is passed over. Unlike DTEND, a
        // CSV end date is inclusive: 09-25 to 09-26 gives two make-up days, each following 周五.
        const QByteArray text = "\xEF\xBB\xBF"
                                "类型,名称,开始日期,结束日期,按星期\r\n"
                                "节假日,国庆节,2027-10-01,2027-10-07,\r\n"
                                "节假日,\"元旦, 新年\",2027/1/1,,\r\n"
                                "\r\n"
                                "调休上班,补班,2027-09-25,2027-09-26,周五\r\n";
        const TCalendarRead read = ReadCalendarFile(Write(folder, "2027.CSV", text));
        QCOMPARE(read.Error, QString());
        // Four added: two holidays and the two make-up days of the range.
        QCOMPARE(ImportCalendar(Store(), read.Entries).Added.size(), 4);
        // The quoted field loses its quotes but keeps the comma and the space inside.
        QCOMPARE(
            StoredCalendar(),
            (QStringList{"H 元旦, 新年 2027-01-01 2027-01-01", "H 国庆节 2027-10-01 2027-10-07",
                         "W 补班 2027-09-25 周五", "W 补班 2027-09-26 周五"}));
    }

    // The widest entries the rules allow go in whole: a holiday of a leap
    // year's 366 days, a month of make-up days and the first and last
    // years.
    void widestEntries()
    {
        TProgramFolder folder;
        // LF-only lines and no header row. 2028 is a leap year, so the first holiday covers 366
        // days in one entry. January gives 31 make-up days, the most one range may give.
        // 1900-01-01 and 2100-12-31 are the ends of the allowed years.
        const QByteArray text = "节假日,闰年,2028-01-01,2028-12-31,\n"
                                "节假日,最早,1900-01-01,,\n"
                                "调休上班,一个月,2027-01-01,2027-01-31,周二\n"
                                "调休上班,最晚,2100-12-31,,\n";
        const TCalendarRead read = ReadCalendarFile(Write(folder, "x.csv", text));
        QCOMPARE(read.Error, QString());
        // One record per holiday and one per make-up day: 2 holidays + 31 + 1 = 34.
        QCOMPARE(ImportCalendar(Store(), read.Entries).Added.size(), 2 + 31 + 1);
        const QStringList stored = StoredCalendar();
        QVERIFY(stored.contains("H 闰年 2028-01-01 2028-12-31"));
        QVERIFY(stored.contains("H 最早 1900-01-01 1900-01-01"));
        QVERIFY(stored.contains("W 一个月 2027-01-31 周二"));
        // The last row names no weekday, so it follows 周一.
        QVERIFY(stored.contains("W 最晚 2100-12-31 周一"));
    }

    // An import stopped by the user stores nothing of what it had done.
    void cancelled()
    {
        TProgramFolder folder;
        const TCalendarRead read = ReadICalendar(cNationalDay2027);
        TImportControl control;
        // Cancel is already set when the import starts, so none of its work is kept.
        control.Cancel = true;
        const TImportSummary summary = ImportCalendar(Store(), read.Entries, &control);
        QCOMPARE(summary.Error, cImportCancelled);
        QVERIFY(summary.Added.isEmpty());
        QCOMPARE(StoredCalendar(), QStringList());
        // Total still reports the six entries read from the five events, although nothing was
        // stored.
        QCOMPARE(control.Total.load(), qint64(6));
    }

    // A file with nothing that can be used says why and where, in Chinese,
    // and nothing of it is stored.
    void brokenFiles_data()
    {
        // Each row gives the file name to write (empty means none), its bytes, and a piece of text
        // read.Error must contain. The match is by substring, so a row can check only its
        // distinctive part.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a calendar") << "x.ics" << QByteArray("hello\r\n") << "这不是日历文件";
        QTest::newRow("no events") << "x.ics" << Calendar({}) << "文件中没有日程";
        QTest::newRow("only an event without a start")
            << "x.ics" << Calendar({"SUMMARY:坏的"})
            << "文件中没有可以读取的日程。第 4 行（坏的）：没有开始日期（DTSTART）。";
        // "假期" is neither of the kinds the other rows use, 节假日 and 调休上班.
        QTest::newRow("csv kind") << "x.csv" << QByteArray("假期,b,2027-01-02,,\n")
                                  << "第 1 行（b）：类型须为";
        // Reversed dates are named end first, start second, as in the file's order reversed.
        QTest::newRow("csv reversed dates")
            << "x.csv" << QByteArray("节假日,b,2027-01-05,2027-01-02,\n")
            << "第 1 行（b）：结束日期 2027-01-02 早于开始日期 2027-01-05";
        // Unbounded ranges would store a day for every date they cover.
        QTest::newRow("csv make-up days over all years")
            << "x.csv" << QByteArray("调休上班,补班,0001-01-01,9999-12-31,周一\n")
            << "第 1 行（补班）：日期 0001-01-01 须在 1900 年至 2100 年之间";
        // Both dates lie inside 1900 to 2100, but the range covers far more than 31 days. The
        // previous row names 0001-01-01 as outside the years instead, while the 31 days of January
        // in widestEntries pass.
        QTest::newRow("csv make-up days over a century")
            << "x.csv" << QByteArray("调休上班,补班,2000-01-01,2099-12-31,周一\n")
            << "2000-01-01 至 2099-12-31 超过了 31 天";
        // 2101 is one year past the last allowed.
        QTest::newRow("csv year 2101")
            << "x.csv" << QByteArray("节假日,a,2101-01-01,,\n") << "1900 年至 2100 年";
        // February 30 does not exist, so the date cannot be read even though its digits are well
        // formed.
        QTest::newRow("csv unreadable date")
            << "x.csv" << QByteArray("节假日,a,2027-02-30,,\n") << "第 1 行（a）：日期无法读取";
        QTest::newRow("ics make-up days over all years")
            << "x.ics"
            << Calendar({"SUMMARY:补班|DTSTART;VALUE=DATE:00010101|DTEND;VALUE=DATE:99991231"})
            << "第 4 行（补班）：日期 0001-01-01 须在 1900 年至 2100 年之间";
        // 20 × 1024 × 1024 + 1 = 20971521 bytes, one byte over the cap. They are only newlines, so
        // the message is the size one.
        QTest::newRow("over the size cap")
            << "big.csv" << QByteArray(20 * 1024 * 1024 + 1, '\n') << "文件大于 20 MB，不能导入";
        // 星期八 is no weekday.
        QTest::newRow("csv weekday")
            << "x.csv" << QByteArray("调休上班,a,2027-01-01,,星期八\n") << "按星期须为";
        // A header row alone leaves no entries.
        QTest::newRow("csv empty") << "x.csv" << QByteArray("类型,名称\n") << "文件中没有";
        // No file is written for this row; brokenFiles reads a path that does not exist.
        QTest::newRow("missing file") << "" << QByteArray() << "无法打开文件";
        // Bounded, so that a stray file cannot hold the window.
        QString many;
        // 10001 rows, one over the limit. They are all the same row, so it is the number of rows
        // that is limited, not the number of distinct entries.
        for (int i = 0; i < 10001; ++i)
            many += "节假日,a,2027-01-01,,\n";
        QTest::newRow("too many entries") << "x.csv" << many.toUtf8() << "多于 10000 个";
    }
    void brokenFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        TProgramFolder folder;
        // An empty name reads none.ics in the folder, which nothing has written.
        const QString path =
            name.isEmpty() ? folder.Path() + "/none.ics" : Write(folder, name, text);
        const TCalendarRead read = ReadCalendarFile(path);
        QVERIFY2(read.Error.contains(error), qPrintable(read.Error));
        // With Error set, no entries come back, so a caller has nothing of a rejected file to
        // store.
        QVERIFY(read.Entries.isEmpty());
        // The store stays empty as well.
        QVERIFY(StoredCalendar().isEmpty());
    }

    // Calendars as they are published: what each text yields, entry by
    // entry ("H" holiday, "W" make-up day with the weekday named, "-" no day
    // off, "?" unreadable with its line and why).
    void calendarTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("entries");
        const QByteArray header = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n";
        // DTEND is exclusive, so 20251006 makes the holiday end 2025-10-05, as national expects.
        const QByteArray event = "BEGIN:VEVENT\r\nSUMMARY:国庆节\r\n"
                                 "DTSTART;VALUE=DATE:20251001\r\nDTEND;VALUE=DATE:20251006\r\n"
                                 "END:VEVENT\r\n";
        const QByteArray footer = "END:VCALENDAR\r\n";
        const QStringList national{"H 国庆节 2025-10-01 2025-10-05"};
        // Lines outside any VEVENT that the format does not define are ignored.
        QTest::newRow("a header line the standard lacks")
            << header + "TIMEZONE-ID:Asia/Shanghai\r\nX-WR-CALNAME:节假日\r\n" + event + footer
            << national;
        // Properties the reader does not know are skipped, including one whose parameter holds a
        // quoted colon and a line with no colon at all. SUMMARY with a LANGUAGE parameter still
        // gives the name.
        QTest::newRow("unknown and X- lines in the event")
            << header +
                   "BEGIN:VEVENT\r\nX-APPLE-UNIVERSAL-ID:1\r\nFOO;BAR=\"a:b\":c\r\n"
                   "SUMMARY;LANGUAGE=zh_CN:国庆节\r\nno colon here\r\n"
                   "DTSTART;VALUE=DATE:20251001\r\nDTEND;VALUE=DATE:20251006\r\nEND:VEVENT\r\n" +
                   footer
            << national;
        // After the byte-order mark is prepended, every CR LF in the text becomes LF.
        QTest::newRow("LF only, with a byte-order mark")
            << QByteArray(QByteArray("\xEF\xBB\xBF") + header + event + footer)
                   .replace("\r\n", "\n")
            << national;
        // A line starting with a space or tab continues the one before it, with that character
        // removed. "国庆" and " 节" join to 国庆节; "2025" and "\t1001" join to 20251001.
        QTest::newRow("folded lines")
            << header +
                   "BEGIN:VEVENT\r\nSUMMARY:国庆\r\n 节\r\nDTSTART;VALUE=DATE:2025\r\n\t1001\r\n"
                   "DTEND;VALUE=DATE:20251006\r\nEND:VEVENT\r\n" +
                   footer
            << national;
        // P5D from 10-01 ends where DTEND 20251006 would, so the last day is again 10-05.
        QTest::newRow("DURATION instead of DTEND")
            << header +
                   "BEGIN:VEVENT\r\nSUMMARY:国庆节\r\nDTSTART;VALUE=DATE:20251001\r\n"
                   "DURATION:P5D\r\nEND:VEVENT\r\n" +
                   footer
            << national;
        // A start and an end at midnight with no zone cover the same whole days as the all-day
        // form.
        QTest::newRow("a floating start, a whole day")
            << header +
                   "BEGIN:VEVENT\r\nSUMMARY:国庆节\r\nDTSTART:20251001T000000\r\n"
                   "DTEND:20251006T000000\r\nEND:VEVENT\r\n" +
                   footer
            << national;
        // An 8-hour event from 08:00 stays within 10-20 and gives that one day.
        QTest::newRow("a timed event within a day")
            << header +
                   "BEGIN:VEVENT\r\nSUMMARY:运动会\r\nDTSTART:20251020T080000\r\n"
                   "DURATION:PT8H\r\nEND:VEVENT\r\n" +
                   footer
            << QStringList{"H 运动会 2025-10-20 2025-10-20"};
        // 2025-09-30 16:00 UTC is turned into the local zone of the machine running the test, and
        // the expected date follows it: 2025-10-01 at UTC+8, 2025-09-30 at UTC. With no DTEND or
        // DURATION the event is a single day.
        const QDate utc = QDateTime(QDate(2025, 9, 30), QTime(16, 0), Qt::UTC).toLocalTime().date();
        QTest::newRow("a UTC start, in this computer's zone")
            << header +
                   "BEGIN:VEVENT\r\nSUMMARY:国庆节\r\nDTSTART:20250930T160000Z\r\n"
                   "END:VEVENT\r\n" +
                   footer
            << QStringList{"H 国庆节 " + utc.toString("yyyy-MM-dd") + ' ' +
                           utc.toString("yyyy-MM-dd")};
        // 00:30 in Asia/Shanghai is 16:30 UTC the day before, so the expected date is 2025-10-01
        // or 2025-09-30 depending on the local zone, computed the same way.
        const QDate zoned = QDateTime(QDate(2025, 10, 1), QTime(0, 30), QTimeZone("Asia/Shanghai"))
                                .toLocalTime()
                                .date();
        QTest::newRow("a start with a TZID")
            << header +
                   "BEGIN:VEVENT\r\nSUMMARY:国庆节\r\nDTSTART;TZID=Asia/"
                   "Shanghai:20251001T003000\r\n"
                   "END:VEVENT\r\n" +
                   footer
            << QStringList{"H 国庆节 " + zoned.toString("yyyy-MM-dd") + ' ' +
                           zoned.toString("yyyy-MM-dd")};
        QTest::newRow("an unreadable event among good ones")
            << header + event +
                   "BEGIN:VEVENT\r\nSUMMARY:坏的\r\nDTSTART:2025-10-07\r\nEND:VEVENT\r\n" +
                   "BEGIN:VEVENT\r\nSUMMARY:没有开始\r\nEND:VEVENT\r\n" + footer
            << QStringList{national[0], "? 9 开始日期“2025-10-07”无法读取",
                           "? 13 没有开始日期（DTSTART）"};
        // Two whole calendars back to back, and both are read. The VTIMEZONE's DTSTART and the
        // VALARM's SUMMARY and DTSTART make no events and do not change the event around them. So
        // "周三" in the alarm is not taken as the weekday, which stays 0.
        QTest::newRow("two calendars, a time zone and an alarm")
            << header +
                   "BEGIN:VTIMEZONE\r\nTZID:Asia/Shanghai\r\nBEGIN:STANDARD\r\n"
                   "DTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" +
                   event + footer + header +
                   "BEGIN:VEVENT\r\nSUMMARY:国庆节 补班\r\nDTSTART;VALUE=DATE:20250928\r\n"
                   "BEGIN:VALARM\r\nSUMMARY:提醒 周三\r\nDTSTART:20250101T000000\r\n"
                   "END:VALARM\r\nEND:VEVENT\r\n" +
                   footer
            << QStringList{national[0], "W 国庆节 补班 2025-09-28 0"};
        // Here the weekday comes from DESCRIPTION (星期三 gives 3), and the two-day range gives one
        // make-up entry per day, both following it.
        QTest::newRow("make-up days over two days, the weekday named")
            << header +
                   "BEGIN:VEVENT\r\nSUMMARY:补班\r\nDESCRIPTION:按星期三课表上课\r\n"
                   "DTSTART;VALUE=DATE:20251011\r\nDTEND;VALUE=DATE:20251013\r\nEND:VEVENT\r\n" +
                   footer
            << QStringList{"W 补班 2025-10-11 3", "W 补班 2025-10-12 3"};
        // In a file that uses these markers, only the WORK-HOLIDAY event is a day off: 元旦（休） from
        // 01-01 to an exclusive 01-04 gives 01-01..01-03. The ALTERNATE-WORKDAY event becomes a
        // make-up day with weekday 0. 腊八节 has no marker and is read as no day off, and its RRULE
        // adds no further entries.
        QTest::newRow("vendor markers: only marked days are days off")
            << header +
                   "BEGIN:VEVENT\r\nSUMMARY:元旦（休）\r\nDTSTART;VALUE=DATE:20260101\r\n"
                   "DTEND;VALUE=DATE:20260104\r\nX-APPLE-SPECIAL-DAY:WORK-HOLIDAY\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nSUMMARY:New Year's Day (Workday)\r\n"
                   "DTSTART;VALUE=DATE:20260104\r\nX-APPLE-SPECIAL-DAY:ALTERNATE-WORKDAY\r\n"
                   "END:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nSUMMARY:腊八节\r\nDTSTART;VALUE=DATE:20260126\r\n"
                   "RRULE:FREQ=YEARLY;COUNT=6\r\nEND:VEVENT\r\n" +
                   footer
            << QStringList{"H 元旦（休） 2026-01-01 2026-01-03",
                           "W New Year's Day (Workday) 2026-01-04 0", "- 腊八节 2026-01-26"};
        // Header and footer alone give no entries and an Error, which shows as the single word
        // "error".
        QTest::newRow("an empty calendar") << header + footer << QStringList{"error"};
    }
    void calendarTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, entries);
        const TCalendarRead read = ReadICalendar(text);
        QStringList got;
        for (const TCalendarEntry &e : read.Entries) {
            // The order of these tests decides the tag: a problem wins over everything, then "not
            // a day off", then make-up day, and only what is left is a holiday. FollowWeekday
            // prints as its number, 0 when the event names no weekday.
            if (!e.Problem.isEmpty())
                got << QStringLiteral("? %1 %2").arg(e.Line).arg(e.Problem);
            else if (e.NotDayOff)
                got << "- " + e.Name + ' ' + e.Begin.toString("yyyy-MM-dd");
            else if (e.Workday)
                got << QStringLiteral("W %1 %2 %3")
                           .arg(e.Name, e.Begin.toString("yyyy-MM-dd"))
                           .arg(e.FollowWeekday);
            else
                got << QStringLiteral("H %1 %2 %3")
                           .arg(e.Name, e.Begin.toString("yyyy-MM-dd"),
                                e.End.toString("yyyy-MM-dd"));
        }
        // An error is appended after any entries, so a row could expect both.
        if (!read.Error.isEmpty())
            got << "error";
        QCOMPARE(got, entries);
    }

    // The one rule for what an event is.
    void makeUpWording_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("worked");
        // （班） and the work words make a make-up day, while （休）, "Holiday", "Non-working day" and
        // "Day off" do not. So "working day" inside "Non-working day" must not count. A marker
        // overrides the summary both ways (WORK-HOLIDAY wins over （班）) and is matched regardless
        // of case.
        const QList<std::tuple<const char *, const char *, bool>> cases{
            {"国庆节", "", false},
            {"国庆节（休）", "", false},
            {"国庆节（班）", "", true},
            {"补班", "", true},
            {"上班", "", true},
            {"调休上班", "", true},
            {"National Day (Workday)", "", true},
            {"Working day", "", true},
            {"Make-up day for Spring Festival", "", true},
            {"MAKEUP WORKDAY", "", true},
            {"National Day (Holiday)", "", false},
            {"Non-working day", "", false},
            {"Day off", "", false},
            {"国庆节", "ALTERNATE-WORKDAY", true},
            {"国庆节（班）", "WORK-HOLIDAY", false},
            {"", "alternate-workday", true},
        };
        // Each row is named from its summary and marker, so a failure shows which pair it was.
        for (const auto &[summary, marker, worked] : cases)
            QTest::addRow("%s %s", summary, marker) << summary << marker << worked;
    }
    void makeUpWording()
    {
        QFETCH(QString, summary);
        QFETCH(QString, marker);
        QFETCH(bool, worked);
        QCOMPARE(IsMakeUpDay(summary, marker), worked);
    }

    // One year's holiday comes in two ranges under one name (国庆节 around
    // 中秋). Every range is stored, whether the years come in one file, year
    // by year or twice, and every date ends up covered exactly once.
    void splitRangesEveryYear_data()
    {
        // "one" imports all years at once, "yearly" each year's events in turn, "twice" all of
        // them two times, and "yearly+one" each year and then all again.
        QTest::addColumn<QString>("how");
        QTest::newRow("all years in one file") << "one";
        QTest::newRow("year by year") << "yearly";
        QTest::newRow("one file, twice") << "twice";
        QTest::newRow("year by year, then all again") << "yearly+one";
    }
    void splitRangesEveryYear()
    {
        QFETCH(QString, how);
        TProgramFolder folder;
        // 2024 has one range. 2025 has 国庆节 10-01..10-05, 中秋节 on 10-06, 国庆节 again 10-07..10-08, and
        // two 补班 days. 2026 splits 国庆节 into 10-01..10-03 and 10-04..10-07 with nothing between.
        const QList<QStringList> years{
            {"SUMMARY:国庆节|DTSTART;VALUE=DATE:20241001|DTEND;VALUE=DATE:20241008"},
            {"SUMMARY:国庆节|DTSTART;VALUE=DATE:20251001|DTEND;VALUE=DATE:20251006",
             "SUMMARY:中秋节|DTSTART;VALUE=DATE:20251006|DTEND;VALUE=DATE:20251007",
             "SUMMARY:国庆节|DTSTART;VALUE=DATE:20251007|DTEND;VALUE=DATE:20251009",
             "SUMMARY:国庆节 补班|DTSTART;VALUE=DATE:20250928",
             "SUMMARY:国庆节 补班|DTSTART;VALUE=DATE:20251011"},
            {"SUMMARY:国庆节|DTSTART;VALUE=DATE:20261001|DTEND;VALUE=DATE:20261004",
             "SUMMARY:国庆节|DTSTART;VALUE=DATE:20261004|DTEND;VALUE=DATE:20261008"}};
        QStringList all;
        for (const QStringList &year : years)
            all << year;
        // QCOMPARE returns from the lambda on failure, not from the slot. The failure is still
        // recorded, and the later checks run on whatever was stored.
        const auto import = [](const QStringList &AEvents) {
            const TCalendarRead read = ReadICalendar(Calendar(AEvents));
            QCOMPARE(read.Error, QString());
            QCOMPARE(ImportCalendar(Store(), read.Entries).Error, QString());
        };
        if (how.startsWith("yearly"))
            for (const QStringList &year : years)
                import(year);
        // "twice" does not contain "one", hence its own test here and the second import below.
        if (how.contains("one") || how == "twice")
            import(all);
        if (how == "twice")
            import(all);
        // Every day off once, every make-up day once.
        QMap<QString, int> covered;
        // Every day of every stored holiday is counted, so an overlap or a repeated range shows as
        // a count of 2.
        for (const THoliday &h : Store().Holidays.GetHolidayList())
            for (QDate d = StrToDate(h.BeginDate); d <= StrToDate(h.EndDate); d = d.addDays(1))
                ++covered[d.toString("yyyy-MM-dd")];
        QStringList days;
        // QMap keeps its keys sorted, and the yyyy-MM-dd form sorts by date, so days comes out in
        // date order for the comparison.
        for (auto it = covered.cbegin(); it != covered.cend(); ++it) {
            QCOMPARE(it.value(), 1);
            days << it.key();
        }
        QStringList expected;
        // 7 + 8 + 7 = 22 dates. The 2025 range runs to 10-08 because 中秋节 fills 10-06 between the
        // two 国庆节 parts.
        for (const auto &[from, to] : {std::pair{QDate(2024, 10, 1), QDate(2024, 10, 7)},
                                       {QDate(2025, 10, 1), QDate(2025, 10, 8)},
                                       {QDate(2026, 10, 1), QDate(2026, 10, 7)}})
            for (QDate d = from; d <= to; d = d.addDays(1))
                expected << d.toString("yyyy-MM-dd");
        QCOMPARE(days, expected);
        QStringList names;
        for (const THoliday &h : Store().Holidays.GetHolidayList())
            names << h.HolidayName;
        names.sort();
        // Six holidays: one in 2024, three in 2025, two in 2026. The set check shows that a name
        // repeated within a year or across years is stored under six different names.
        QCOMPARE(names.size(), 6);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 6);
        // Only the two 2025 补班 days, however many times they were imported.
        QCOMPARE(Store().Workdays.GetWorkdayList().size(), 2);
    }

    // Entries that cannot be read are named with their line and why, and
    // the rest of the file is stored.
    void partlyReadable()
    {
        TProgramFolder folder;
        const TCalendarRead read =
            ReadCalendarFile(Write(folder, "x.csv",
                                   "节假日,国庆节,2027-10-01,2027-10-07,\n节假日,坏的,2027-02-30,,"
                                   "\n调休上班,补班,2027-09-26,,\n"));
        // One readable entry is enough for the file to have no Error. The bad line travels as an
        // entry with a problem.
        QCOMPARE(read.Error, QString());
        const TImportSummary summary = ImportCalendar(Store(), read.Entries);
        QCOMPARE(summary.Added.size(), 2);
        // The unreadable line is neither added nor skipped but listed as not stored, with its line
        // number and reason at the end.
        QCOMPARE(summary.NotStored.size(), 1);
        QVERIFY2(summary.NotStored[0].endsWith("第 2 行：日期无法读取"),
                 qPrintable(summary.NotStored[0]));
        QVERIFY(ImportHeadline(summary).contains("1 项没有导入"));
        QCOMPARE(StoredCalendar(),
                 (QStringList{"H 国庆节 2027-10-01 2027-10-07", "W 补班 2027-09-26 周一"}));
    }

    // A database that cannot take the writes keeps what it had: the import
    // is all or nothing.
    void readOnlyDatabase()
    {
        TProgramFolder folder;
        // Opens the store once so that the database file exists before its owner and mode are
        // changed.
        Store();
        // chown needs the test to run as root. User and group 65534 take over the whole folder.
        QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", folder.Path()}), 0);
        // For the rest of the slot the process runs as a plain user, so the read-only mode set
        // next binds it, as it would not bind root.
        const TAsUnprivileged plainUser;
        // Readable for owner and others, writable by no one.
        QVERIFY(QFile::setPermissions(folder.DbFile(), QFile::ReadOwner | QFile::ReadOther));
        // A new store is opened after the change, so it meets the read-only file from the start.
        TDataStore store(folder.Context());
        const TImportSummary summary =
            ImportCalendar(store, ReadICalendar(cNationalDay2027).Entries);
        // The writes fail, so the import reports an error with nothing added, and its summary says
        // that nothing was added at all.
        QVERIFY(!summary.Error.isEmpty());
        QVERIFY(summary.Added.isEmpty());
        QVERIFY(ImportSummaryText(summary).startsWith("导入失败，什么也没有添加"));
        // No part of the calendar is left behind.
        QVERIFY(store.Holidays.GetHolidayList().isEmpty());
    }
};

// No widgets are used, so a core application without a GUI runs the tests.
QTEST_GUILESS_MAIN(TestCalendarImport)
#include "tst_CalendarImport.moc"
