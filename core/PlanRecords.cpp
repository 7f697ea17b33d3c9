/*
 * Column lists, and converters between record structs and rows of text cells, for plans, holidays,
 * workdays and log entries, plus weekday names and play-date texts. Each ToCells function lists
 * fields in the order of its column list, and its FromCells counterpart reads them back by
 * position. The column lists and weekday characters are built once on first use and handed out by
 * reference.
 */
#include "core/PlanRecords.h"

const QStringList &PlanColumns()
{
    static const QStringList cols{
        "ID",        "PlanType", "Status",   "PlanName",       "PlayDate",
        "BeginTime", "EndTime",  "MusicUrl", "LimitBeginDate", "LimitEndDate"};
    return cols;
}

const QStringList &HolidayColumns()
{
    static const QStringList cols{"ID", "Status", "HolidayName", "BeginDate", "EndDate"};
    return cols;
}

const QStringList &LogColumns()
{
    static const QStringList cols{"ID",       "CreateTime",     "PlanType",    "Status",
                                  "PlanName", "PlayDate",       "BeginTime",   "EndTime",
                                  "MusicUrl", "LimitBeginDate", "LimitEndDate"};
    return cols;
}

// Kept apart from LogColumns because a log table made without them still has to be read with
// LogColumns alone.
const QStringList &LogProofColumns()
{
    static const QStringList cols{"StartTime", "PlayedFor", "Late", "HeardAt"};
    return cols;
}

const QStringList &WorkdayColumns()
{
    static const QStringList cols{"ID", "Status", "WorkdayName", "WorkDate", "FollowWeekday"};
    return cols;
}

QStringList PlanToCells(const TPlan &APlan)
{
    return {
        APlan.ID,        APlan.PlanType, APlan.Status,   APlan.PlanName,       APlan.PlayDate,
        APlan.BeginTime, APlan.EndTime,  APlan.MusicUrl, APlan.LimitBeginDate, APlan.LimitEndDate};
}

TPlan PlanFromCells(const QStringList &ACells)
{
    // A short row gives empty texts for the missing cells instead of reading past its end; three
    // cells leave the last seven fields empty.
    auto at = [&](int i) { return i < ACells.size() ? ACells.at(i) : QString(); };
    return TPlan{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9)};
}

QStringList HolidayToCells(const THoliday &AHoliday)
{
    return {AHoliday.ID, AHoliday.Status, AHoliday.HolidayName, AHoliday.BeginDate,
            AHoliday.EndDate};
}

THoliday HolidayFromCells(const QStringList &ACells)
{
    auto at = [&](int i) { return i < ACells.size() ? ACells.at(i) : QString(); };
    return THoliday{at(0), at(1), at(2), at(3), at(4)};
}

QStringList WorkdayToCells(const TWorkday &AWorkday)
{
    return {AWorkday.ID, AWorkday.Status, AWorkday.WorkdayName, AWorkday.WorkDate,
            AWorkday.FollowWeekday};
}

TWorkday WorkdayFromCells(const QStringList &ACells)
{
    auto at = [&](int i) { return i < ACells.size() ? ACells.at(i) : QString(); };
    return TWorkday{at(0), at(1), at(2), at(3), at(4)};
}

QString WeekdayName(int ADay)
{
    // Days outside 1 to 7 give an empty text; WeekdayName(1) is cWeekPrefix followed by Monday's
    // character.
    return ADay >= 1 && ADay <= 7 ? cWeekPrefix + WeekdayChars()[size_t(ADay - 1)] : QString();
}

int WeekdayFromName(const QString &AName)
{
    // 0 when none of the seven names matches, so 0 means the text names no weekday.
    for (int day = 1; day <= 7; ++day)
        if (AName == WeekdayName(day))
            return day;
    return 0;
}

QStringList LogEntryToCells(const TLogEntry &AEntry)
{
    // Fifteen cells: the eleven of LogColumns followed by the four of LogProofColumns.
    return {AEntry.ID,        AEntry.CreateTime,     AEntry.PlanType,     AEntry.Status,
            AEntry.PlanName,  AEntry.PlayDate,       AEntry.BeginTime,    AEntry.EndTime,
            AEntry.MusicUrl,  AEntry.LimitBeginDate, AEntry.LimitEndDate, AEntry.StartTime,
            AEntry.PlayedFor, AEntry.Late,           AEntry.HeardAt};
}

TLogEntry LogEntryFromCells(const QStringList &ACells)
{
    auto at = [&](int i) { return i < ACells.size() ? ACells.at(i) : QString(); };
    // A row read without the proof columns leaves the last four fields empty.
    return TLogEntry{at(0), at(1), at(2),  at(3),  at(4),  at(5),  at(6), at(7),
                     at(8), at(9), at(10), at(11), at(12), at(13), at(14)};
}

const std::array<QString, 7> &WeekdayChars()
{
    static const std::array<QString, 7> chars{cWeekdayMon, cWeekdayTue, cWeekdayWed, cWeekdayThu,
                                              cWeekdayFri, cWeekdaySat, cWeekdaySun};
    return chars;
}

QString WeekdayCharOf(const QDate &ADate)
{
    // Qt numbers the days 1 (Monday) to 7 (Sunday).
    const int day = ADate.dayOfWeek();
    // An invalid date gives a day outside 1 to 7 from Qt, and so an empty text.
    return day >= 1 && day <= 7 ? WeekdayChars()[day - 1] : QString();
}

// Index 0 is Monday; Monday and Wednesday chosen give cWeekPrefix, Monday's character,
// cWeekSeparator and Wednesday's character, and no day chosen gives an empty text.
QString WeekPlayDate(const std::array<bool, 7> &ADays)
{
    QStringList chosen;
    for (int i = 0; i < 7; ++i)
        if (ADays[i])
            chosen << WeekdayChars()[i];
    return chosen.isEmpty() ? QString() : cWeekPrefix + chosen.join(cWeekSeparator);
}

QString MonthPlayDate(const QString &ADay)
{
    // The day sits between the prefix and the suffix with one space on each side.
    return cMonthPrefix + ' ' + ADay + ' ' + cMonthSuffix;
}
