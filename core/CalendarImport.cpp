/*
 * Reads holiday calendars, as iCalendar files or CSV tables, into calendar entries, then stores
 * them as holidays and make-up workdays. ReadCalendarFile and ReadCalendarText pick the reader by
 * the file's suffix. The iCalendar reader unfolds lines, splits them into name, parameters and
 * value, gathers the events that sit directly inside a calendar and reads each one into dated
 * entries. Both readers split multi-day make-up ranges into single days, stop at 10,000 entries
 * and fail when no entry is readable. PlanCalendarImport decides what happens to each entry,
 * checking it against what is already held, without writing anything. ImportCalendar then stores
 * the entries to add in one transaction and gathers the lines shown in its summary.
 */
#include "core/CalendarImport.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/ImportRules.h"
#include "core/PlanRecords.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace {

const QString cKindHoliday = QStringLiteral("节假日");
const QString cKindWorkday = QStringLiteral("调休上班");

// The weekday a text names after 按, before 课表, or as 星期X / 周X; 0 for
// none.
int WeekdayNamedIn(const QString &AText)
{
    // Only the first 周X or 星期X in the text counts, and 天 is taken as 日. For example, "按周三上课"
    // matches 周三.
    static const QRegularExpression pattern(QStringLiteral("(?:周|星期)([一二三四五六日天])"));
    const QRegularExpressionMatch match = pattern.match(AText);
    if (!match.hasMatch())
        return 0;
    const QString day =
        match.captured(1) == QStringLiteral("天") ? QStringLiteral("日") : match.captured(1);
    // The result is the 1-based position of the character in WeekdayChars, so it runs from 1 to 7
    // in that table's order.
    for (int i = 0; i < 7; ++i)
        if (WeekdayChars()[size_t(i)] == day)
            return i + 1;
    return 0;
}

QDate ReadCsvDate(const QString &AText)
{
    const QString text = AText.trimmed();
    // Formats are tried in order, and M and d accept one or two digits, so 2024/1/5 and 2024-1-5
    // both read. When none fits, the null date is returned and callers test it with isValid.
    for (const QString &format :
         {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy-M-d")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date;
    }
    return {};
}

// The fields of one CSV line, with quoted fields ("a, b" and "" inside).
QStringList CsvFields(const QString &ALine)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    // A quote starts quoting even in the middle of a field, and "" inside quotes is one literal
    // quote. The line a, "b, c" ,d gives a, b, c and d as three trimmed fields, with "b, c" kept
    // whole.
    for (int i = 0; i < ALine.size(); ++i) {
        const QChar c = ALine[i];
        if (quoted) {
            if (c == u'"' && i + 1 < ALine.size() && ALine[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always added, so an empty line gives one empty field.
    fields << field.trimmed();
    return fields;
}

// The rules of an entry before it is expanded into days: real dates of the
// records' years, a holiday of at most a year, a make-up range of at most a
// month.
QString EntryRuleBroken(bool AWorkday, const QString &AName, const QDate &ABegin, const QDate &AEnd)
{
    if (const QString broken = NameRuleBroken(AName); !broken.isEmpty())
        return broken;
    // The name rule is checked first. Make-up ranges are bounded by cMaxWorkdayRangeDays and
    // holidays by cMaxHolidayDays.
    return RangeRuleBroken(ABegin, AEnd, AWorkday ? cMaxWorkdayRangeDays : cMaxHolidayDays);
}

// Gives the text shown in the summary lists. A make-up day shows only its Begin, since make-up
// entries have been split to one day each by then.
QString Describe(const TCalendarEntry &AEntry)
{
    if (AEntry.Workday)
        return QStringLiteral("%1 %2（调休上班，按%3）")
            .arg(AEntry.Name, DateToStr(AEntry.Begin), WeekdayName(AEntry.FollowWeekday));
    if (AEntry.Begin == AEntry.End)
        return QStringLiteral("%1 %2（节假日）").arg(AEntry.Name, DateToStr(AEntry.Begin));
    return QStringLiteral("%1 %2 至 %3（节假日）")
        .arg(AEntry.Name, DateToStr(AEntry.Begin), DateToStr(AEntry.End));
}

} // namespace

namespace {

// The longest a calendar gets: more entries than this is no calendar of
// holidays.
constexpr int cMaxCalendarEntries = 10000;

// Words of a summary that make an event a worked day (letter case ignored),
// and those that say it is not one although they contain such a word.
const QStringList cMakeUpWords{QStringLiteral("班"), QStringLiteral("workday"),
                               QStringLiteral("working day"), QStringLiteral("make-up"),
                               QStringLiteral("makeup")};
const QStringList cDayOffWords{QStringLiteral("non-working"), QStringLiteral("non-workday"),
                               QStringLiteral("day off")};
// Vendor markers of a day off and of a worked day.
const QString cMarkerDayOff = QStringLiteral("WORK-HOLIDAY");
const QString cMarkerWorked = QStringLiteral("ALTERNATE-WORKDAY");

// One content line of an iCalendar file: its name (upper case), its
// parameters (names upper case) and its value, with the line it starts on.
struct TContentLine
{
    QString Name;
    QHash<QString, QString> Params;
    QString Value;
    int Line = 0;
};

// The file's lines unfolded (a line that starts with a blank or a tab goes
// on the one before), each with the line it starts on.
QList<QPair<int, QString>> UnfoldedLines(const QByteArray &AText)
{
    QByteArray bytes = AText;
    // A UTF-8 byte order mark is dropped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    QList<QPair<int, QString>> lines;
    int number = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A continuation loses its one leading blank or tab and joins the last kept line. Blank
        // lines are dropped, but number still counts them, so reported lines match the file.
        if ((line.startsWith(u' ') || line.startsWith(u'\t')) && !lines.isEmpty()) {
            lines.last().second += line.mid(1);
            continue;
        }
        if (!line.trimmed().isEmpty())
            lines.append({number, line.toString()});
    }
    return lines;
}

// Splits a content line; false when it has no ':' (a line no calendar
// program would read).
bool ParseContentLine(const QString &AText, int ALine, TContentLine &AResult)
{
    // The first colon outside double quotes ends the name and its parameters, so a quoted value
    // such as TZID="a:b" does not split early. A colon at position 0, meaning no name, is rejected
    // too.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        if (AText[i] == u'"')
            quoted = !quoted;
        else if (AText[i] == u':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return false;
    QStringList parts;
    QString part;
    quoted = false;
    // The text before the colon is cut at unquoted semicolons: the first piece is the name and the
    // rest are parameters. DTSTART;TZID="Asia/Shanghai":20240101T090000 gives DTSTART,
    // TZID=Asia/Shanghai and the value 20240101T090000.
    for (const QChar c : QStringView(AText).left(colon)) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u';' && !quoted) {
            parts << part;
            part.clear();
            continue;
        }
        part += c;
    }
    parts << part;
    AResult = TContentLine{parts.takeFirst().trimmed().toUpper(), {}, AText.mid(colon + 1), ALine};
    for (const QString &param : parts) {
        // A parameter with no '=', or with '=' first, is dropped. Quotes are removed from
        // parameter values, but the value after the colon is kept untrimmed here.
        const qsizetype equals = param.indexOf(u'=');
        if (equals > 0)
            AResult.Params.insert(param.left(equals).trimmed().toUpper(),
                                  QString(param.mid(equals + 1)).remove(u'"').trimmed());
    }
    return true;
}

// A TEXT value with its escapes undone.
QString TextValue(const QString &AValue)
{
    // \n and \N become a newline, and any other escaped character is kept as itself (\, \; \\). A
    // lone backslash at the end stays.
    QString text;
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        if (AValue[i] == u'\\' && i + 1 < AValue.size()) {
            const QChar next = AValue[++i];
            text += next == u'n' || next == u'N' ? QChar(u'\n') : next;
        } else {
            text += AValue[i];
        }
    }
    return text.trimmed();
}

// A DATE or DATE-TIME value (a date at midnight). Floating times are
// taken as written, UTC ones and those with a known TZID in this computer's
// time zone.
QDateTime DateTimeValue(const TContentLine &AProperty)
{
    // Groups 1 to 3 are the date, 4 to 6 the time and 7 the Z. Seconds may be left out: T0900
    // reads as 09:00:00, because an empty capture converts to 0.
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})([0-9]{2})([0-9]{2})(?:T([0-9]{2})([0-9]{2})([0-9]{2})?(Z)?)?$"));
    const QRegularExpressionMatch m = pattern.match(AProperty.Value.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return {};
    if (m.captured(4).isEmpty())
        return QDateTime(date, QTime(0, 0));
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!time.isValid())
        return {};
    if (!m.captured(7).isEmpty())
        return QDateTime(date, time, Qt::UTC).toLocalTime();
    const QString zone = AProperty.Params.value(QStringLiteral("TZID"));
    if (!zone.isEmpty()) {
        const QTimeZone tz(zone.toUtf8());
        if (tz.isValid())
            return QDateTime(date, time, tz).toLocalTime();
    }
    // Floating times, and those whose TZID is not a known zone, are taken as local wall time.
    return QDateTime(date, time);
}

// A DURATION value ("P1D", "P2W", "PT24H", "P1DT12H") in seconds; -1 when it
// cannot be read.
qint64 DurationValue(const QString &AValue)
{
    // Weeks, days, hours, minutes and seconds, each optional. "P1DT12H" gives 86400 + 43200 =
    // 129600.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\+?P(?:([0-9]+)W)?(?:([0-9]+)D)?(?:T(?:([0-9]+)H)?(?:([0-9]+)M)?(?:([0-9]+)S)?)?$"));
    const QRegularExpressionMatch m = pattern.match(AValue.trimmed().toUpper());
    // "P" or "PT" alone says no length.
    if (!m.hasMatch() || m.lastCapturedIndex() < 1)
        return -1;
    // Each number is cut to its first six digits, which keeps the sum well inside qint64.
    const auto n = [&m](int AGroup) { return m.captured(AGroup).left(6).toLongLong(); };
    return n(1) * 7 * 86400 + n(2) * 86400 + n(3) * 3600 + n(4) * 60 + n(5);
}

// The properties of one event, the line it begins on.
struct TEventLines
{
    int Line = 0;
    QList<TContentLine> Properties;
    // Returns the first property of that name, as a pointer into Properties that stays valid while
    // the event is unchanged.
    const TContentLine *Find(const QString &AName) const
    {
        for (const TContentLine &p : Properties)
            if (p.Name == AName)
                return &p;
        return nullptr;
    }
};

// The vendor marker of an event: the value of a property that is one.
QString MarkerOf(const TEventLines &AEvent)
{
    // Any property whose value is one of the two markers counts, whatever its name, and the first
    // one found wins.
    for (const TContentLine &p : AEvent.Properties) {
        const QString value = p.Value.trimmed().toUpper();
        if (value == cMarkerDayOff || value == cMarkerWorked)
            return value;
    }
    return QString();
}

// An event placed on its days, or the reason it cannot be.
TCalendarEntry ReadEvent(const TEventLines &AEvent, bool AMarked)
{
    TCalendarEntry entry;
    entry.Line = AEvent.Line;
    const TContentLine *summary = AEvent.Find(QStringLiteral("SUMMARY"));
    const TContentLine *description = AEvent.Find(QStringLiteral("DESCRIPTION"));
    const QString marker = MarkerOf(AEvent);
    // The summary is unescaped and its runs of whitespace collapsed. Whether the event is a worked
    // day then follows from the name and the marker.
    entry.Name = summary ? TextValue(summary->Value).simplified() : QString();
    entry.Workday = IsMakeUpDay(entry.Name, marker);
    // In a calendar that marks some events, an unmarked one, such as a festival, is neither a day
    // off nor a worked day. PlanCalendarImport reports it as not imported.
    entry.NotDayOff = AMarked && marker.isEmpty();
    if (entry.Name.isEmpty())
        entry.Name = entry.Workday ? QStringLiteral("调休上班") : QStringLiteral("节假日");
    // The weekday to follow is looked for in the name, then in the description. It is 0 when none
    // is named, and PlanCalendarImport then chooses one.
    if (entry.Workday)
        entry.FollowWeekday = WeekdayNamedIn(
            entry.Name + ' ' + (description ? TextValue(description->Value) : QString()));

    const TContentLine *start = AEvent.Find(QStringLiteral("DTSTART"));
    if (!start) {
        entry.Problem = QStringLiteral("没有开始日期（DTSTART）");
        return entry;
    }
    const QDateTime from = DateTimeValue(*start);
    if (!from.isValid()) {
        entry.Problem = QStringLiteral("开始日期“%1”无法读取").arg(start->Value.left(40));
        return entry;
    }
    // With no DTEND or DURATION, the event lasts one day.
    entry.Begin = from.date();
    entry.End = entry.Begin;
    QDateTime until;
    // DTEND wins when both DTEND and DURATION are given. An all-day event with DTSTART 20240210
    // and DTEND 20240217 ends on 2024-02-16, seven days, by the step below.
    if (const TContentLine *end = AEvent.Find(QStringLiteral("DTEND"))) {
        until = DateTimeValue(*end);
        if (!until.isValid()) {
            entry.Problem = QStringLiteral("结束日期“%1”无法读取").arg(end->Value.left(40));
            return entry;
        }
    } else if (const TContentLine *length = AEvent.Find(QStringLiteral("DURATION"))) {
        const qint64 seconds = DurationValue(length->Value);
        if (seconds < 0) {
            entry.Problem = QStringLiteral("时长“%1”无法读取").arg(length->Value.left(40));
            return entry;
        }
        // Beyond the longest entry anyway; kept from overflowing.
        until = from.addSecs(std::min<qint64>(seconds, 400LL * 86400));
    }
    // The end is not part of the event: an all-day event, or one that ends
    // at midnight, ends the day before.
    if (until.isValid() && until > from)
        entry.End = until.time() == QTime(0, 0) ? until.date().addDays(-1) : until.date();
    // The rules are checked only once the dates are settled. An entry that breaks one is still
    // returned, with its Problem, so it can be reported.
    if (const QString broken = EntryRuleBroken(entry.Workday, entry.Name, entry.Begin, entry.End);
        !broken.isEmpty())
        entry.Problem = broken;
    return entry;
}

// The make-up days of AEntry, one entry a day.
QList<TCalendarEntry> ExpandWorkdays(const TCalendarEntry &AEntry)
{
    // Only a problem-free make-up range of several days is split. A range from 2024-02-04 to
    // 2024-02-05 gives two copies with the same name, line and weekday, one for each day.
    if (!AEntry.Workday || !AEntry.Problem.isEmpty() || AEntry.Begin == AEntry.End)
        return {AEntry};
    QList<TCalendarEntry> days;
    for (QDate day = AEntry.Begin; day <= AEntry.End; day = day.addDays(1)) {
        TCalendarEntry one = AEntry;
        one.Begin = one.End = day;
        days << one;
    }
    return days;
}

// Adds AEntries to ARead; false, with the rule in its Error and no
// entries, when the file holds more than a calendar of holidays can.
bool AddEntries(TCalendarRead &ARead, const QList<TCalendarEntry> &AEntries)
{
    // Entries are appended before the count is checked, so the limit applies to days after
    // splitting. The caller must stop as soon as this returns false.
    ARead.Entries << AEntries;
    if (ARead.Entries.size() <= cMaxCalendarEntries)
        return true;
    ARead.Entries.clear();
    ARead.Error =
        QStringLiteral("文件中的日子多于 %1 个，不是节假日日历。").arg(cMaxCalendarEntries);
    return false;
}

// A read with no readable entry cannot be used: its Error says why, naming
// the first entry that cannot be read.
void RequireReadable(TCalendarRead &ARead, const QString &AUnit)
{
    // One readable entry is enough to keep the read. Otherwise Error names the first entry with a
    // problem, giving its line, name (cut to 40 characters) and problem ending in 。, or says
    // plainly that there is none when the list is empty. Entries are cleared either way.
    for (const TCalendarEntry &entry : ARead.Entries)
        if (entry.Problem.isEmpty())
            return;
    ARead.Error = QStringLiteral("文件中没有%1。").arg(AUnit);
    for (const TCalendarEntry &entry : ARead.Entries) {
        if (entry.Problem.isEmpty())
            continue;
        QString problem = entry.Problem;
        if (!problem.endsWith(QStringLiteral("。")))
            problem += QStringLiteral("。");
        ARead.Error = QStringLiteral("文件中没有可以读取的%1。第 %2 行（%3）：%4")
                          .arg(AUnit)
                          .arg(entry.Line)
                          .arg(entry.Name.left(40), problem);
        break;
    }
    ARead.Entries.clear();
}

} // namespace

// A marker decides first. Day-off words are checked before make-up words, so "Non-working day" is
// not a make-up day although it contains "working day". All matching ignores letter case.
bool IsMakeUpDay(const QString &ASummary, const QString &AMarker)
{
    if (AMarker.compare(cMarkerWorked, Qt::CaseInsensitive) == 0)
        return true;
    if (AMarker.compare(cMarkerDayOff, Qt::CaseInsensitive) == 0)
        return false;
    for (const QString &word : cDayOffWords)
        if (ASummary.contains(word, Qt::CaseInsensitive))
            return false;
    for (const QString &word : cMakeUpWords)
        if (ASummary.contains(word, Qt::CaseInsensitive))
            return true;
    return false;
}

TCalendarRead ReadICalendar(const QByteArray &AText)
{
    TCalendarRead read;
    QList<TEventLines> events;
    // The stack of components now open, innermost last.
    QStringList open;
    bool calendar = false;
    // The index in events of the event being collected, or -1 outside one.
    qsizetype event = -1;
    for (const auto &[number, text] : UnfoldedLines(AText)) {
        TContentLine line;
        // Lines that cannot be split are skipped without a report.
        if (!ParseContentLine(text, number, line))
            continue;
        const QString component = line.Value.trimmed().toUpper();
        if (line.Name == QStringLiteral("BEGIN")) {
            open << component;
            if (component == QStringLiteral("VCALENDAR"))
                calendar = true;
            // Only an event right inside a calendar; an alarm's lines are
            // not the event's.
            if (component == QStringLiteral("VEVENT") && calendar && open.size() >= 2 &&
                open[open.size() - 2] == QStringLiteral("VCALENDAR")) {
                // The limit counts events before they are split into days, and it is checked as
                // each new event begins.
                if (events.size() >= cMaxCalendarEntries) {
                    read.Error = QStringLiteral("文件中的日程多于 %1 个，不是节假日日历。")
                                     .arg(cMaxCalendarEntries);
                    return read;
                }
                events.append(TEventLines{number, {}});
                event = events.size() - 1;
            }
            continue;
        }
        if (line.Name == QStringLiteral("END")) {
            // A component left open ends with the one around it.
            const qsizetype at = open.lastIndexOf(component);
            if (at >= 0)
                open.resize(at);
            if (!open.contains(QStringLiteral("VEVENT")))
                event = -1;
            continue;
        }
        // Properties are taken only while VEVENT is innermost, so the lines of an alarm inside an
        // event are skipped, while the event stays current until it ends.
        if (event >= 0 && !open.isEmpty() && open.last() == QStringLiteral("VEVENT"))
            events[event].Properties << line;
    }
    // A file without BEGIN:VCALENDAR is rejected even if it holds events.
    if (!calendar) {
        read.Error = QStringLiteral("这不是日历文件（找不到 BEGIN:VCALENDAR）。");
        return read;
    }
    // A calendar that marks its days off and worked days marks all of them.
    bool marked = false;
    // marked must be known before any event is read, because each ReadEvent needs it.
    for (const TEventLines &each : events)
        marked = marked || !MarkerOf(each).isEmpty();
    for (const TEventLines &each : events) {
        if (!AddEntries(read, ExpandWorkdays(ReadEvent(each, marked))))
            return read;
    }
    RequireReadable(read, QStringLiteral("日程"));
    return read;
}

TCalendarRead ReadCalendarCsv(const QByteArray &AText)
{
    TCalendarRead read;
    QString text = QString::fromUtf8(AText);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CRLF, CR and LF endings are all accepted, and i + 1 stays the file's line number.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const QStringList fields = CsvFields(lines[i]);
        // A header row is skipped only on the first line, when its first field is 类型.
        if (i == 0 && fields.value(0) == QStringLiteral("类型"))
            continue;
        TCalendarEntry entry;
        entry.Line = i + 1;
        // Columns: kind, name, begin date, end date (empty means the begin date) and the weekday
        // to follow.
        const QString kind = fields.value(0);
        entry.Workday = kind == cKindWorkday;
        entry.Name = fields.value(1);
        entry.Begin = ReadCsvDate(fields.value(2));
        entry.End = fields.value(3).isEmpty() ? entry.Begin : ReadCsvDate(fields.value(3));
        // Only the first failing check is kept as the Problem.
        if (kind != cKindHoliday && kind != cKindWorkday)
            entry.Problem = QStringLiteral("类型须为“节假日”或“调休上班”");
        else if (entry.Name.isEmpty())
            entry.Problem = QStringLiteral("没有名称");
        else if (!entry.Begin.isValid() || !entry.End.isValid())
            entry.Problem = QStringLiteral("日期无法读取");
        else
            entry.Problem = EntryRuleBroken(entry.Workday, entry.Name, entry.Begin, entry.End);
        // The weekday column is read only for problem-free make-up days, and an unknown name there
        // becomes the Problem. Holidays ignore the column.
        if (entry.Workday && entry.Problem.isEmpty() && !fields.value(4).isEmpty()) {
            entry.FollowWeekday = WeekdayFromName(fields.value(4));
            if (entry.FollowWeekday == 0)
                entry.Problem = QStringLiteral("按星期须为“周一”至“周日”");
        }
        if (!AddEntries(read, ExpandWorkdays(entry)))
            return read;
    }
    RequireReadable(read, QStringLiteral("节假日或调休上班日"));
    return read;
}

TCalendarRead ReadCalendarFile(const QString &APath)
{
    const TImportFile file = ReadImportFile(APath);
    // A file that cannot be read gives no entries and only its error.
    if (!file.Error.isEmpty())
        return {{}, file.Error};
    return ReadCalendarText(file.Bytes, APath);
}

TCalendarRead ReadCalendarText(const QByteArray &AText, const QString &AName)
{
    // The size limit is checked before any parsing.
    if (AText.size() > cMaxImportBytes)
        return {{}, BigFileRule()};
    // Only the suffix decides: .csv in any letter case is read as CSV, and anything else, a
    // missing suffix included, as iCalendar. AName is used for nothing more.
    if (QFileInfo(AName).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0)
        return ReadCalendarCsv(AText);
    return ReadICalendar(AText);
}

QString ImportActionText(TImportAction AAction)
{
    switch (AAction) {
    case TImportAction::Add:
        return QStringLiteral("添加");
    case TImportAction::Exists:
        return QStringLiteral("已存在");
    case TImportAction::Unreadable:
        return QStringLiteral("无法读取");
    case TImportAction::NotDayOff:
        return QStringLiteral("不导入");
    }
    // Reached only for a value outside the listed enumerators.
    return QString();
}

// Works only on the lists passed in. Holidays count as held when their exact begin~end range is
// taken, and make-up days when their date is taken. Entries earlier in AEntries are added to these
// sets, so a repeat within one file comes out as Exists. An entry that passes every check gets no
// Action here and keeps the one TImportItem starts with.
QList<TImportItem> PlanCalendarImport(const QList<TCalendarEntry> &AEntries,
                                      const QList<THoliday> &AHolidays,
                                      const QList<TWorkday> &AWorkdays,
                                      const TWeekdayChoices &AChoices)
{
    // Dates held, by kind, with the name that holds them; names taken.
    const auto range = [](const QString &ABegin, const QString &AEnd) {
        // Begin and end are joined by '~' into one key, so ranges that overlap without being equal
        // do not match.
        return ABegin + QChar(u'~') + AEnd;
    };
    QHash<QString, QString> holidayRanges;
    QSet<QString> names;
    for (const THoliday &holiday : AHolidays) {
        holidayRanges.insert(range(holiday.BeginDate, holiday.EndDate), holiday.HolidayName);
        names.insert(holiday.HolidayName);
    }
    QHash<QString, QString> workDates;
    for (const TWorkday &workday : AWorkdays)
        workDates.insert(workday.WorkDate, workday.WorkdayName);

    QList<TImportItem> items;
    items.reserve(AEntries.size());
    for (const TCalendarEntry &entry : AEntries) {
        TImportItem item;
        item.Entry = entry;
        item.Name = entry.Name;
        const QString begin = DateToStr(entry.Begin);
        if (entry.Workday) {
            const auto chosen = AChoices.constFind(begin);
            // The weekday is the user's choice for this date, else the one the calendar names,
            // else 1. Guessed is set only when neither was given.
            item.FollowWeekday = chosen != AChoices.cend() ? *chosen
                                 : entry.FollowWeekday     ? entry.FollowWeekday
                                                           : 1;
            item.Guessed = chosen == AChoices.cend() && entry.FollowWeekday == 0;
        }
        // Problems are checked first and NotDayOff second, so an unmarked event that also has a
        // problem is reported as unreadable.
        if (!entry.Problem.isEmpty()) {
            item.Action = TImportAction::Unreadable;
            item.Why = QStringLiteral("第 %1 行：%2").arg(entry.Line).arg(entry.Problem);
        } else if (entry.NotDayOff) {
            item.Action = TImportAction::NotDayOff;
            item.Why = QStringLiteral("日历没有标明放假或调休上班（节日、节气等）");
        } else if (entry.Workday) {
            if (const auto held = workDates.constFind(begin); held != workDates.cend()) {
                item.Action = TImportAction::Exists;
                item.Why = QStringLiteral("这一天已有调休上班日“%1”").arg(*held);
            } else {
                workDates.insert(begin, entry.Name);
            }
        } else {
            const QString key = range(begin, DateToStr(entry.End));
            if (const auto held = holidayRanges.constFind(key); held != holidayRanges.cend()) {
                item.Action = TImportAction::Exists;
                item.Why = QStringLiteral("“%1”已是这些日子").arg(*held);
            } else {
                // Names are unique: a taken one gets the year, then a number.
                QString name = entry.Name;
                // Only holiday names are kept unique. If 春节 is taken and the entry begins in 2025,
                // it becomes "春节 2025", then "春节 2025 (2)", "(3)" and so on while those are also
                // taken.
                if (names.contains(name)) {
                    const QString withYear = name + ' ' + QString::number(entry.Begin.year());
                    name = withYear;
                    for (int n = 2; names.contains(name); ++n)
                        name = QStringLiteral("%1 (%2)").arg(withYear).arg(n);
                    item.Why = QStringLiteral("名称“%1”已被使用，存为“%2”").arg(entry.Name, name);
                }
                item.Name = name;
                names.insert(name);
                // Recorded at once so later entries of the same file see both the name and the
                // range as held.
                holidayRanges.insert(key, name);
            }
        }
        items << item;
    }
    return items;
}

TImportSummary ImportCalendar(TDataStore &AStore, const QList<TCalendarEntry> &AEntries,
                              TImportControl *AControl, const TWeekdayChoices &AChoices,
                              QList<TImportItem> *APlan)
{
    TImportSummary summary;
    // Total is the number of entries, set before planning.
    if (AControl)
        AControl->Total = AEntries.size();
    try {
        const QList<TImportItem> items = PlanCalendarImport(
            AEntries, AStore.Holidays.GetHolidayList(), AStore.Workdays.GetWorkdayList(), AChoices);
        if (APlan)
            *APlan = items;
        // Every insert runs inside one transaction.
        AStore.Database.Transaction([&] {
            for (const TImportItem &item : items) {
                ImportStep(AControl);
                // The stored name and weekday are used, so the summary shows a renamed holiday
                // under its new name.
                TCalendarEntry shown = item.Entry;
                shown.Name = item.Name;
                shown.FollowWeekday = item.FollowWeekday;
                switch (item.Action) {
                case TImportAction::Add:
                    if (item.Entry.Workday)
                        AStore.Workdays.InsertWorkday(TWorkday{QString(), cStatusEnabled, item.Name,
                                                               DateToStr(item.Entry.Begin),
                                                               WeekdayName(item.FollowWeekday)});
                    else
                        AStore.Holidays.InsertHoliday(THoliday{QString(), cStatusEnabled, item.Name,
                                                               DateToStr(item.Entry.Begin),
                                                               DateToStr(item.Entry.End)});
                    summary.Added << Describe(shown);
                    break;
                case TImportAction::Exists:
                    summary.Skipped << Describe(shown);
                    break;
                // Covers Unreadable and NotDayOff, each shown with its reason.
                default:
                    summary.NotStored << Describe(shown) + QStringLiteral("：") + item.Why;
                    break;
                }
            }
        });
    } catch (const ESqliteException &e) {
        // On a database error or a cancel, the summary is replaced by one holding only the error,
        // so no item is listed as added or skipped.
        summary = TImportSummary{{}, {}, e.Message(), {}};
    } catch (const EImportCancelled &) {
        summary = TImportSummary{{}, {}, cImportCancelled, {}};
    }
    return summary;
}

QString ImportHeadline(const TImportSummary &ASummary)
{
    // With an error only the failure line is given. Otherwise the line gives the counts, and the
    // not-imported count appears only when it is above zero.
    if (!ASummary.Error.isEmpty())
        return QStringLiteral("导入失败，什么也没有添加：") + ASummary.Error;
    QString text = QStringLiteral("添加了 %1 项，跳过 %2 项（已存在）")
                       .arg(ASummary.Added.size())
                       .arg(ASummary.Skipped.size());
    if (!ASummary.NotStored.isEmpty())
        text += QStringLiteral("，%1 项没有导入").arg(ASummary.NotStored.size());
    return text + QStringLiteral("。");
}

QString ImportSummaryText(const TImportSummary &ASummary)
{
    // Sections are separated by an empty line and items by '\r'. Empty sections are left out.
    QString text = ImportHeadline(ASummary);
    if (!ASummary.Error.isEmpty())
        return text;
    if (!ASummary.Added.isEmpty())
        text += QStringLiteral("\r\r添加：\r") + ASummary.Added.join('\r');
    if (!ASummary.Skipped.isEmpty())
        text += QStringLiteral("\r\r跳过：\r") + ASummary.Skipped.join('\r');
    if (!ASummary.NotStored.isEmpty())
        text += QStringLiteral("\r\r没有导入：\r") + ASummary.NotStored.join('\r');
    return text;
}
