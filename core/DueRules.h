#pragma once

#include "core/PlanRecords.h"

#include <QDateTime>
#include <QList>

// When a plan plays. Pure functions of the records and a date or second: no
// grid, database or clock behind them, so the scheduler and anything that
// looks ahead (a preview of a day) ask the same questions.

// A date field of a plan or holiday whose text cannot be read as a date.
struct TDateFault
{
    QString Field;
    QString Text;
};

// Whether an enabled holiday covers ADate, both ends included. A disabled
// holiday covers nothing. A date the answer needs that cannot be read gives
// false and is described in AFault.
bool HolidayCovers(const THoliday &AHoliday, const QDate &ADate, TDateFault *AFault = nullptr);

// Whether ADate is a holiday: the first holiday in AHolidays that covers it
// ends the search. The holidays looked at before it whose dates cannot be
// read are reported through AOnFault.
template <typename TOnFault>
bool IsHoliday(const QList<THoliday> &AHolidays, const QDate &ADate, TOnFault AOnFault)
{
    for (const THoliday &holiday : AHolidays) {
        TDateFault fault;
        if (HolidayCovers(holiday, ADate, &fault))
            return true;
        if (!fault.Field.isEmpty())
            AOnFault(holiday, fault);
    }
    return false;
}

// Whether the plan's kind lets it play on ADate: a one-time plan on its own
// date, a daily plan every day, a weekly plan on its weekdays, a monthly plan
// on its day of the month; a repeating plan also only inside its date range
// when it has one. Holidays are not part of this answer. A range date that
// cannot be read gives false and is described in AFault.
bool PlaysOnDate(const TPlan &APlan, const QDate &ADate, TDateFault *AFault = nullptr);

// Whether the plan is due at ASecond: enabled, its begin time is that second,
// its kind plays on that day, and the day is no holiday unless the plan is a
// one-time plan, which plays on holidays too.
bool IsPlanDue(const TPlan &APlan, const QDateTime &ASecond, bool AHoliday,
               TDateFault *AFault = nullptr);

// The names of the date fields, as the reports give them.
inline const QString cFieldBeginDate = QStringLiteral("开始日期");
inline const QString cFieldEndDate = QStringLiteral("结束日期");
inline const QString cFieldLimitBeginDate = QStringLiteral("开始限制日期");
inline const QString cFieldLimitEndDate = QStringLiteral("结束限制日期");
