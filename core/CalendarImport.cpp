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

#include <libical/ical.h>

namespace {

const QString cKindHoliday = QStringLiteral("节假日");
const QString cKindWorkday = QStringLiteral("调休上班");

// The weekday a text names after 按, before 课表, or as 星期X / 周X; 0 for
// none.
int WeekdayNamedIn(const QString &AText)
{
    static const QRegularExpression pattern(QStringLiteral("(?:周|星期)([一二三四五六日天])"));
    const QRegularExpressionMatch match = pattern.match(AText);
    if (!match.hasMatch())
        return 0;
    const QString day =
        match.captured(1) == QStringLiteral("天") ? QStringLiteral("日") : match.captured(1);
    for (int i = 0; i < 7; ++i)
        if (WeekdayChars()[size_t(i)] == day)
            return i + 1;
    return 0;
}

QDate DateOf(const icaltimetype &ATime)
{
    if (icaltime_is_null_time(ATime))
        return {};
    return QDate(ATime.year, ATime.month, ATime.day);
}

QDate ReadCsvDate(const QString &AText)
{
    const QString text = AText.trimmed();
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
    return RangeRuleBroken(ABegin, AEnd, AWorkday ? cMaxWorkdayRangeDays : cMaxHolidayDays);
}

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

TCalendarRead ReadICalendar(const QByteArray &AText)
{
    TCalendarRead read;
    icalcomponent *root = icalparser_parse_string(AText.constData());
    if (!root) {
        read.Error = QStringLiteral("这不是日历文件（找不到 BEGIN:VCALENDAR）。");
        return read;
    }
    if (icalcomponent_count_errors(root) > 0) {
        icalcomponent_free(root);
        read.Error = QStringLiteral("文件中有无法读取的内容。");
        return read;
    }
    int number = 0;
    for (icalcomponent *event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
         event; event = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        ++number;
        const icaltimetype start = icalcomponent_get_dtstart(event);
        const QDate begin = DateOf(start);
        if (!begin.isValid()) {
            read.Error = QStringLiteral("第 %1 个日程没有开始日期。").arg(number);
            break;
        }
        const icaltimetype finish = icalcomponent_get_dtend(event);
        QDate end = DateOf(finish);
        // An all-day event, and one that ends at midnight, ends the day
        // before its end.
        if (end.isValid() && end > begin &&
            (finish.is_date || (finish.hour == 0 && finish.minute == 0 && finish.second == 0)))
            end = end.addDays(-1);
        if (!end.isValid() || end < begin)
            end = begin;
        const char *summary = icalcomponent_get_summary(event);
        const char *description = icalcomponent_get_description(event);
        const QString name = QString::fromUtf8(summary ? summary : "").trimmed();
        const QString about = name + ' ' + QString::fromUtf8(description ? description : "");
        if (name.isEmpty()) {
            read.Error = QStringLiteral("第 %1 个日程没有名称。").arg(number);
            break;
        }
        const bool workday = name.contains(QStringLiteral("班"));
        if (const QString broken = EntryRuleBroken(workday, name, begin, end); !broken.isEmpty()) {
            read.Error =
                QStringLiteral("第 %1 个日程（%2）：").arg(number).arg(name.left(40)) + broken;
            break;
        }
        if (workday) {
            const int follows = WeekdayNamedIn(about);
            for (QDate day = begin; day <= end; day = day.addDays(1))
                read.Entries << TCalendarEntry{true, name, day, day, follows ? follows : 1};
        } else {
            read.Entries << TCalendarEntry{false, name, begin, end, 0};
        }
    }
    icalcomponent_free(root);
    if (read.Error.isEmpty() && number == 0)
        read.Error = QStringLiteral("文件中没有日程。");
    if (!read.Error.isEmpty())
        read.Entries.clear();
    return read;
}

TCalendarRead ReadCalendarCsv(const QByteArray &AText)
{
    TCalendarRead read;
    QString text = QString::fromUtf8(AText);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const QStringList fields = CsvFields(lines[i]);
        if (i == 0 && fields.value(0) == QStringLiteral("类型"))
            continue;
        const QString line = QStringLiteral("第 %1 行：").arg(i + 1);
        const QString kind = fields.value(0);
        if (kind != cKindHoliday && kind != cKindWorkday) {
            read.Error = line + QStringLiteral("类型须为“节假日”或“调休上班”。");
            break;
        }
        TCalendarEntry entry;
        entry.Workday = kind == cKindWorkday;
        entry.Name = fields.value(1);
        entry.Begin = ReadCsvDate(fields.value(2));
        entry.End = fields.value(3).isEmpty() ? entry.Begin : ReadCsvDate(fields.value(3));
        if (entry.Name.isEmpty()) {
            read.Error = line + QStringLiteral("没有名称。");
            break;
        }
        if (!entry.Begin.isValid() || !entry.End.isValid()) {
            read.Error = line + QStringLiteral("日期无法读取。");
            break;
        }
        if (const QString broken =
                EntryRuleBroken(entry.Workday, entry.Name, entry.Begin, entry.End);
            !broken.isEmpty()) {
            read.Error = line + broken;
            break;
        }
        if (entry.Workday) {
            entry.FollowWeekday = fields.value(4).isEmpty() ? 1 : WeekdayFromName(fields.value(4));
            if (entry.FollowWeekday == 0) {
                read.Error = line + QStringLiteral("按星期须为“周一”至“周日”。");
                break;
            }
            for (QDate day = entry.Begin; day <= entry.End; day = day.addDays(1))
                read.Entries << TCalendarEntry{true, entry.Name, day, day, entry.FollowWeekday};
        } else {
            read.Entries << entry;
        }
    }
    if (read.Error.isEmpty() && read.Entries.isEmpty())
        read.Error = QStringLiteral("文件中没有节假日或调休上班日。");
    if (!read.Error.isEmpty())
        read.Entries.clear();
    return read;
}

TCalendarRead ReadCalendarFile(const QString &APath)
{
    const TImportFile file = ReadImportFile(APath);
    if (!file.Error.isEmpty())
        return {{}, file.Error};
    const QByteArray &text = file.Bytes;
    if (QFileInfo(APath).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0)
        return ReadCalendarCsv(text);
    return ReadICalendar(text);
}

TImportSummary ImportCalendar(TDataStore &AStore, const QList<TCalendarEntry> &AEntries,
                              TImportControl *AControl)
{
    TImportSummary summary;
    if (AControl)
        AControl->Total = AEntries.size();
    try {
        // A holiday is there already under its own name or under the name
        // an earlier import gave it, with the year after it.
        const auto key = [](const QString &AName, const QString &ABegin, const QString &AEnd) {
            return AName + QChar(0x1F) + ABegin + QChar(0x1F) + AEnd;
        };
        QSet<QString> holidays;
        QSet<QString> names;
        for (const THoliday &holiday : AStore.Holidays.GetHolidayList()) {
            holidays.insert(key(holiday.HolidayName, holiday.BeginDate, holiday.EndDate));
            names.insert(holiday.HolidayName);
        }
        QSet<QString> workDates;
        for (const TWorkday &workday : AStore.Workdays.GetWorkdayList())
            workDates.insert(workday.WorkDate);

        AStore.Database.Transaction([&] {
            for (const TCalendarEntry &entry : AEntries) {
                ImportStep(AControl);
                const QString begin = DateToStr(entry.Begin);
                const QString end = DateToStr(entry.End);
                if (entry.Workday) {
                    if (workDates.contains(begin)) {
                        summary.Skipped << Describe(entry);
                        continue;
                    }
                    AStore.Workdays.InsertWorkday(TWorkday{QString(), cStatusEnabled, entry.Name,
                                                           begin,
                                                           WeekdayName(entry.FollowWeekday)});
                    workDates.insert(begin);
                    summary.Added << Describe(entry);
                    continue;
                }
                const QString yearName = entry.Name + ' ' + QString::number(entry.Begin.year());
                const bool same = holidays.contains(key(entry.Name, begin, end)) ||
                                  holidays.contains(key(yearName, begin, end));
                QString name = entry.Name;
                if (!same && names.contains(name))
                    name = yearName;
                if (same || names.contains(name)) {
                    summary.Skipped << Describe(entry);
                    continue;
                }
                AStore.Holidays.InsertHoliday(
                    THoliday{QString(), cStatusEnabled, name, begin, end});
                names.insert(name);
                holidays.insert(key(name, begin, end));
                TCalendarEntry added = entry;
                added.Name = name;
                summary.Added << Describe(added);
            }
        });
    } catch (const ESqliteException &e) {
        summary.Added.clear();
        summary.Skipped.clear();
        summary.Error = e.Message();
    } catch (const EImportCancelled &) {
        summary.Added.clear();
        summary.Skipped.clear();
        summary.Error = cImportCancelled;
    }
    return summary;
}

QString ImportHeadline(const TImportSummary &ASummary)
{
    if (!ASummary.Error.isEmpty())
        return QStringLiteral("导入失败，什么也没有添加：") + ASummary.Error;
    return QStringLiteral("添加了 %1 项，跳过 %2 项（已存在）。")
        .arg(ASummary.Added.size())
        .arg(ASummary.Skipped.size());
}

QString ImportSummaryText(const TImportSummary &ASummary)
{
    QString text = ImportHeadline(ASummary);
    if (!ASummary.Error.isEmpty())
        return text;
    if (!ASummary.Added.isEmpty())
        text += QStringLiteral("\r\r添加：\r") + ASummary.Added.join('\r');
    if (!ASummary.Skipped.isEmpty())
        text += QStringLiteral("\r\r跳过：\r") + ASummary.Skipped.join('\r');
    return text;
}
