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

// What a date is to the repeating plans. A holiday silences them. A make-up
// workday is never a holiday, whatever the holidays say, and its weekly
// plans are those of the weekday it follows; its daily plans play as on any
// workday and its monthly plans follow the calendar date.
struct TDayRule
{
    bool Holiday = false;
    // 1 (Monday) ... 7 (Sunday) on a make-up workday, else 0.
    int FollowWeekday = 0;
};

// The enabled make-up workday on ADate, or nullptr. An entry whose weekday
// cannot be read is no make-up day.
const TWorkday *MakeUpWorkdayOn(const QList<TWorkday> &AWorkdays, const QDate &ADate);

// The rule of ADate from the holidays and the make-up workdays.
template <typename TOnFault>
TDayRule DayRuleOf(const QList<THoliday> &AHolidays, const QList<TWorkday> &AWorkdays,
                   const QDate &ADate, TOnFault AOnFault)
{
    if (const TWorkday *workday = MakeUpWorkdayOn(AWorkdays, ADate))
        return {false, WeekdayFromName(workday->FollowWeekday)};
    return {IsHoliday(AHolidays, ADate, AOnFault), 0};
}

// Whether the plan's kind lets it play on ADate: a one-time plan on its own
// date, a daily plan every day, a weekly plan on its weekdays, a monthly plan
// on its day of the month; a repeating plan also only inside its date range
// when it has one. Holidays are not part of this answer. A range date that
// cannot be read gives false and is described in AFault.
bool PlaysOnDate(const TPlan &APlan, const QDate &ADate, TDateFault *AFault = nullptr);
// The same on a day with ARule: a weekly plan on a make-up workday plays on
// the weekday the day follows.
bool PlaysOnDate(const TPlan &APlan, const QDate &ADate, const TDayRule &ARule,
                 TDateFault *AFault = nullptr);

// Whether the plan is due at ASecond: enabled, its begin time is that second,
// its kind plays on that day, and the day is no holiday unless the plan is a
// one-time plan, which plays on holidays too.
bool IsPlanDue(const TPlan &APlan, const QDateTime &ASecond, bool AHoliday,
               TDateFault *AFault = nullptr);
// The same on a day with ARule.
bool IsPlanDue(const TPlan &APlan, const QDateTime &ASecond, const TDayRule &ARule,
               TDateFault *AFault = nullptr);

// The field of a plan whose text keeps it from ever playing (a begin time
// that is not exactly "HH:mm:ss", a weekly plan without a weekday, a day of
// the month or a one-time date that cannot be read, an unknown kind); an
// empty Field when the plan can play.
TDateFault UnplayableField(const TPlan &APlan);

// The names of the date fields, as the reports give them.
inline const QString cFieldBeginDate = QStringLiteral("开始日期");
inline const QString cFieldEndDate = QStringLiteral("结束日期");
inline const QString cFieldLimitBeginDate = QStringLiteral("开始限制日期");
inline const QString cFieldLimitEndDate = QStringLiteral("结束限制日期");
inline const QString cFieldBeginTime = QStringLiteral("开始时间");
inline const QString cFieldPlayDate = QStringLiteral("播放日期");
inline const QString cFieldPlanType = QStringLiteral("计划类型");
