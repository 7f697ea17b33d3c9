/*
 * Answers whether plans and holidays apply to a date or a second, reading the stored texts.
 * IsPlanDue checks status and the exact begin-time text, then the holiday, then PlaysOnDate.
 * PlaysOnDate checks the kind's own day through KindPlaysOn before the date range through InRange.
 * InRange reads its dates only as far as the answer needs, and the first one it cannot read goes
 * into the fault. Overloads without a rule use an empty TDayRule, which means no holiday and the
 * date's own weekday.
 */
#include "core/DueRules.h"

#include "core/FormatHelper.h"
#include "core/StringHelper.h"

namespace {

// Whether ADate lies from ABegin to AEnd, both included, reading the texts
// only as far as the answer needs them.
bool InRange(const QString &ABegin, const QString &AEnd, const QDate &ADate,
             const QString &ABeginField, const QString &AEndField, TDateFault *AFault)
{
    const QDate begin = TryStrToDate(ABegin);
    if (!begin.isValid()) {
        if (AFault)
            *AFault = {ABeginField, ABegin};
        return false;
    }
    // A date before the beginning returns without reading the end, so an unreadable end date is
    // reported only for dates on or after the beginning.
    if (ADate < begin)
        return false;
    const QDate end = TryStrToDate(AEnd);
    if (!end.isValid()) {
        if (AFault)
            *AFault = {AEndField, AEnd};
        return false;
    }
    return ADate <= end;
}

// The kind's own day rule, without the date range. AWeekday stands for the
// date's own weekday when it is not 0.
bool KindPlaysOn(const TPlan &APlan, const QDate &ADate, int AWeekday)
{
    // Matching the text against DateToStr means only a play date stored in exactly that form ever
    // matches.
    if (APlan.PlanType == cPlanTypeOnce)
        return APlan.PlayDate == DateToStr(ADate);
    if (APlan.PlanType == cPlanTypeDay)
        return true;
    // A weekday of 1 picks the first character in WeekdayChars, 7 the last; any other value falls
    // back to the date's own weekday.
    if (APlan.PlanType == cPlanTypeWeek)
        return APlan.PlayDate.contains(AWeekday >= 1 && AWeekday <= 7
                                           ? WeekdayChars()[size_t(AWeekday - 1)]
                                           : WeekdayCharOf(ADate));
    // Text " 5 " between the markers trims to "5" and matches the 5th, but "05" never matches; a
    // 31 plays only in months that have a 31st.
    if (APlan.PlanType == cPlanTypeMonth)
        // The day of the month without a leading zero, as the play date
        // holds it.
        return TextBetween(APlan.PlayDate, cMonthPrefix, cMonthSuffix).trimmed() ==
               QString::number(ADate.day());
    return false;
}

} // namespace

bool HolidayCovers(const THoliday &AHoliday, const QDate &ADate, TDateFault *AFault)
{
    if (AHoliday.Status != cStatusEnabled)
        return false;
    return InRange(AHoliday.BeginDate, AHoliday.EndDate, ADate, cFieldBeginDate, cFieldEndDate,
                   AFault);
}

bool PlaysOnDate(const TPlan &APlan, const QDate &ADate, TDateFault *AFault)
{
    return PlaysOnDate(APlan, ADate, TDayRule{}, AFault);
}

bool PlaysOnDate(const TPlan &APlan, const QDate &ADate, const TDayRule &ARule, TDateFault *AFault)
{
    // The kind is checked first, so a range date is read, and can be reported, only on the plan's
    // own days.
    if (!KindPlaysOn(APlan, ADate, ARule.FollowWeekday))
        return false;
    // One-time plans have a date of their own and no range.
    if (APlan.PlanType == cPlanTypeOnce || APlan.LimitBeginDate == cNoLimit)
        return true;
    return InRange(APlan.LimitBeginDate, APlan.LimitEndDate, ADate, cFieldLimitBeginDate,
                   cFieldLimitEndDate, AFault);
}

const TWorkday *MakeUpWorkdayOn(const QList<TWorkday> &AWorkdays, const QDate &ADate)
{
    const QString date = DateToStr(ADate);
    for (const TWorkday &workday : AWorkdays)
        if (workday.Status == cStatusEnabled && workday.WorkDate == date &&
            WeekdayFromName(workday.FollowWeekday) != 0)
            return &workday;
    return nullptr;
}

bool IsPlanDue(const TPlan &APlan, const QDateTime &ASecond, bool AHoliday, TDateFault *AFault)
{
    // A weekday of 0 leaves weekly plans on the date's own weekday.
    return IsPlanDue(APlan, ASecond, TDayRule{AHoliday, 0}, AFault);
}

bool IsPlanDue(const TPlan &APlan, const QDateTime &ASecond, const TDayRule &ARule,
               TDateFault *AFault)
{
    // The begin time must equal TimeToStr's text for the second, so a differently written time is
    // never due.
    if (APlan.Status != cStatusEnabled || APlan.BeginTime != TimeToStr(ASecond.time()))
        return false;
    if (ARule.Holiday && APlan.PlanType != cPlanTypeOnce)
        return false;
    return PlaysOnDate(APlan, ASecond.date(), ARule, AFault);
}

TDateFault UnplayableField(const TPlan &APlan)
{
    // The same exact-form test as in the preview: the parsed time, written back, must give the
    // stored text.
    const QTime begin = QTime::fromString(APlan.BeginTime, cFmtTime);
    if (!begin.isValid() || TimeToStr(begin) != APlan.BeginTime)
        return {cFieldBeginTime, APlan.BeginTime};
    bool readable = true;
    if (APlan.PlanType == cPlanTypeOnce) {
        const QDate date = QDate::fromString(APlan.PlayDate, cFmtDate);
        readable = date.isValid() && DateToStr(date) == APlan.PlayDate;
    } else if (APlan.PlanType == cPlanTypeWeek) {
        // A weekly plan is readable when any weekday character appears anywhere in its play date.
        readable = false;
        for (const QString &day : WeekdayChars())
            readable = readable || APlan.PlayDate.contains(day);
    } else if (APlan.PlanType == cPlanTypeMonth) {
        bool number = false;
        const int day =
            TextBetween(APlan.PlayDate, cMonthPrefix, cMonthSuffix).trimmed().toInt(&number);
        // The day is checked only against 1 to 31, not against any month's length.
        readable = number && day >= 1 && day <= 31;
    } else if (APlan.PlanType != cPlanTypeDay) {
        // An unknown kind is reported on the kind field, and its play date is not looked at.
        return {cFieldPlanType, APlan.PlanType};
    }
    if (!readable)
        return {cFieldPlayDate, APlan.PlayDate};
    return {};
}
