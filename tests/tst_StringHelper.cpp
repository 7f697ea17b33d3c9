// Text cutters, play-date texts and the process date/time reads.
#include "core/CsvText.h"
#include "core/FormatHelper.h"
#include "core/PlanRecords.h"
#include "core/StringHelper.h"
#include "platform/Exceptions.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>

// Data-driven QTest cases: each slot ending in _data fills a table of rows, and the slot of the
// same name without the suffix runs once per row, fetching the columns by name.
class TestStringHelper : public QObject
{
    Q_OBJECT
private slots:
    // A cell a spreadsheet would run as a formula is kept as text; every
    // other cell is written as it is.
    void csvCells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("written");
        // A cell starting with =, +, -, @ or a tab gets an apostrophe in front, and the rest of
        // the cell is left as it is.
        QTest::newRow("formula") << "=cmd|' /C calc'!A0"
                                 << "'=cmd|' /C calc'!A0";
        QTest::newRow("plus") << "+1"
                              << "'+1";
        QTest::newRow("minus") << "-1+2"
                               << "'-1+2";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        // A carriage return both adds the apostrophe and makes the cell quoted, so \r=1 is written
        // as the apostrophe form inside double quotes; a comma quotes the cell in the same way.
        QTest::newRow("carriage return, quoted") << "\r=1"
                                                 << "\"'\r=1\"";
        QTest::newRow("formula with comma, quoted") << "=A1,B1"
                                                    << "\"'=A1,B1\"";
        // Only the first character counts: a = further in, or behind a leading blank, leaves the
        // cell unchanged.
        QTest::newRow("inner equals untouched") << "a=b"
                                                << "a=b";
        QTest::newRow("leading blank untouched") << " =1"
                                                 << " =1";
        // Times and dates start with a digit, so they pass unchanged even though : or - appears
        // inside them.
        QTest::newRow("time") << "00:00:05"
                              << "00:00:05";
        QTest::newRow("date") << "2017-05-01"
                              << "2017-05-01";
        // Inner double quotes are doubled and the whole cell is wrapped in quotes.
        QTest::newRow("quote doubled") << "say \"hi\""
                                       << "\"say \"\"hi\"\"\"";
        QTest::newRow("empty") << ""
                               << "";
    }
    void csvCells()
    {
        QFETCH(QString, cell);
        QFETCH(QString, written);
        // One header and one row of one cell. The header =head gets an apostrophe too, so headers
        // go through the same rule as cells.
        const QByteArray csv = CsvText({"=head"}, {{cell}});
        // The output starts with a three-byte prefix, which mid(3) skips below; every line, the
        // last one included, ends with \r\n.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(csv.mid(3)), "'=head\r\n" + written + "\r\n");
    }

    void rightText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // The count is in characters taken from the end, and case is kept.
        QTest::newRow("last four keep case") << "SONG.MP3" << 4 << ".MP3";
        QTest::newRow("shorter than count") << "ab" << 4 << "ab";
        QTest::newRow("count zero") << "abc" << 0 << "";
        // A negative count gives back the whole text, while zero gives an empty one.
        QTest::newRow("negative count") << "abc" << -1 << "abc";
        QTest::newRow("whole text") << "abc" << 3 << "abc";
        // Counting is by QChar, so the last five of 上课铃.mp3 are 铃.mp3.
        QTest::newRow("chinese") << QStringLiteral("上课铃.mp3") << 5 << QStringLiteral("铃.mp3");
        QTest::newRow("empty") << "" << 2 << "";
    }
    void rightText()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(RightText(text, count), expected);
    }

    void textBetween_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("expected");
        // MonthPlayDate puts a blank on each side of the day, so the text between the markers
        // keeps both blanks.
        QTest::newRow("monthly day keeps its blanks")
            << MonthPlayDate("15") << cMonthPrefix << cMonthSuffix << " 15 ";
        QTest::newRow("single digit day")
            << MonthPlayDate("9") << cMonthPrefix << cMonthSuffix << " 9 ";
        // With no end marker after the start marker, the result is empty.
        QTest::newRow("end marker absent")
            << QStringLiteral("每月 15 ") << cMonthPrefix << cMonthSuffix << "";
        // The end marker is only looked for after the start marker; one that comes before it does
        // not count.
        QTest::newRow("end marker only before start")
            << QStringLiteral("号每月 15 ") << cMonthPrefix << cMonthSuffix << "";
        // A missing start marker counts as position 0: the result starts at
        // the length of the marker.
        QTest::newRow("start marker absent")
            << QStringLiteral("abc号") << cMonthPrefix << cMonthSuffix << "bc";
        QTest::newRow("adjacent markers")
            << QStringLiteral("每月号") << cMonthPrefix << cMonthSuffix << "";
        // The search stops at the first end marker after the start, so only the first day is
        // returned.
        QTest::newRow("first end marker wins")
            << QStringLiteral("每月 1 号 2 号") << cMonthPrefix << cMonthSuffix << " 1 ";
    }
    void textBetween()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, expected);
        QCOMPARE(TextBetween(text, start, end), expected);
    }

    void playDates_data()
    {
        QTest::addColumn<QList<bool>>("days");
        QTest::addColumn<QString>("expected");
        // Index 0 is Monday and index 6 is Sunday. The chosen days are joined by 、 behind a single
        // 周.
        QTest::newRow("mon wed fri") << QList<bool>{true, false, true, false, true, false, false}
                                     << QStringLiteral("周一、三、五");
        QTest::newRow("every day")
            << QList<bool>(7, true) << QStringLiteral("周一、二、三、四、五、六、日");
        QTest::newRow("sunday only") << QList<bool>{false, false, false, false, false, false, true}
                                     << QStringLiteral("周日");
        // With no day chosen the result is a null QString.
        QTest::newRow("none") << QList<bool>(7, false) << QString();
    }
    void playDates()
    {
        QFETCH(QList<bool>, days);
        QFETCH(QString, expected);
        // Copies the row into the fixed array that WeekPlayDate takes; each row holds seven
        // entries, one per index.
        std::array<bool, 7> chosen{};
        for (int i = 0; i < 7; ++i)
            chosen[i] = days[i];
        QCOMPARE(WeekPlayDate(chosen), expected);
    }

    void weekdayChars()
    {
        // 2017-05-01 was a Monday.
        const QDate monday(2017, 5, 1);
        const QString expected = QStringLiteral("一二三四五六日");
        // Walks from Monday to Sunday, with one character per day in the order of expected.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(WeekdayCharOf(monday.addDays(i)), QString(expected.at(i)));
        QCOMPARE(MonthPlayDate("5"), QStringLiteral("每月 5 号"));
    }

    void dateReads()
    {
        // The record texts do not follow the system's formats.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Puts the default locale back to C when the slot returns, also when a check fails early.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        // Reading and writing use the program's own formats whatever the default locale is.
        QCOMPARE(StrToDate("2017-05-01"), QDate(2017, 5, 1));
        QCOMPARE(StrToTime("23:59:59"), QTime(23, 59, 59));
        QCOMPARE(DateToStr(QDate(2017, 5, 1)), QStringLiteral("2017-05-01"));
        try {
            // A text that is no date raises EConvertError, and its message quotes the text.
            StrToDate(cNoLimit);
            QFAIL("a text that is no date was read");
        } catch (const EConvertError &e) {
            QCOMPARE(e.Message(), QStringLiteral("'不限制' is not a valid date"));
        }
        // An impossible date or time also raises rather than being read.
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToDate("2017-02-30"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToTime("24:00:00"));
    }

    // The program's own formats are written without the locale formatter;
    // the texts must be the ones the formatter gives, for every second of a
    // day and dates across the whole range.
    void dateTimeTextsMatchTheFormatter()
    {
        // Every second of a day is checked. The 999 ms added to each means the text must drop the
        // milliseconds, not round them up into the next second.
        for (int s = 0; s < 24 * 60 * 60; ++s) {
            const QTime time = QTime(0, 0).addSecs(s).addMSecs(999);
            QCOMPARE(TimeToStr(time), time.toString(cFmtTime));
        }
        // Years below 1000, a leap day and both ends of the range check padding and edge dates
        // against the formatter.
        const QDate dates[] = {QDate(1, 1, 1),    QDate(999, 12, 31),  QDate(2000, 2, 29),
                               QDate(2017, 5, 1), QDate(2026, 12, 13), QDate(9999, 12, 31)};
        for (const QDate &date : dates)
            QCOMPARE(DateToStr(date), date.toString(cFmtDate));
        // An invalid date or time gives an empty string.
        QCOMPARE(DateToStr(QDate()), QString());
        QCOMPARE(TimeToStr(QTime()), QString());
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestStringHelper)
#include "tst_StringHelper.moc"
