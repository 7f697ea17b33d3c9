/*
 * Builds the preview of one day by putting each plan through the same due rules the scheduler
 * uses. PreviewDay works out the day's rule and holiday name once. Each plan then gets the first
 * reason that applies: disabled, unreadable begin time, holiday, then what WhyNot finds. IsPlanDue
 * at the plan's own second has the final say. Lines that play come first, each group in begin-time
 * order.
 */
#include "core/DayPreview.h"

#include "core/FormatHelper.h"

#include <algorithm>

int TDayPreview::Playing() const
{
    return int(std::count_if(Lines.begin(), Lines.end(),
                             [](const TPreviewLine &ALine) { return ALine.Plays; }));
}

namespace {

// Why a plan that is enabled, readable and not silenced by a holiday does
// not play on ADate.
QString WhyNot(const TPlan &APlan, const QDate &ADate, const TDayRule &ARule)
{
    // PlaysOnDate fills the fault only when it had to read a range date and could not, and that
    // fault outweighs its answer.
    TDateFault fault;
    const bool kindPlays = PlaysOnDate(APlan, ADate, ARule, &fault);
    if (!fault.Field.isEmpty())
        return cWhyBadDate;
    if (kindPlays)
        return QString();
    // Not its day: the kind, or the range around it.
    TPlan unlimited = APlan;
    // With the range lifted, a plan that now plays was kept out only by its range; one that still
    // does not plays on other weekdays or days of the month.
    unlimited.LimitBeginDate = cNoLimit;
    if (PlaysOnDate(unlimited, ADate, ARule))
        return cWhyRange;
    // On a make-up workday the weekday check used the followed weekday, so the reason names that
    // day.
    if (APlan.PlanType == cPlanTypeWeek)
        return ARule.FollowWeekday ? cWhyMakeUpWeekday.arg(WeekdayName(ARule.FollowWeekday))
                                   : cWhyWeekday;
    return cWhyMonthDay;
}

} // namespace

TDayPreview PreviewDay(const QList<TPlan> &APlans, const QList<THoliday> &AHolidays,
                       const QList<TWorkday> &AWorkdays, const QDate &ADate)
{
    TDayPreview preview;
    preview.Date = ADate;
    // Holiday dates that cannot be read are passed over here without a report.
    const TDayRule rule =
        DayRuleOf(AHolidays, AWorkdays, ADate, [](const THoliday &, const TDateFault &) {});
    QString holidayName;
    // The first covering holiday in list order gives the name, as IsHoliday stops at the first one
    // that covers the date.
    for (const THoliday &holiday : AHolidays)
        if (holidayName.isEmpty() && HolidayCovers(holiday, ADate))
            holidayName = holiday.HolidayName;
    // A make-up workday takes the note even when a holiday covers the date, as DayRuleOf lets it
    // outrank holidays.
    if (const TWorkday *workday = MakeUpWorkdayOn(AWorkdays, ADate))
        preview.DayNote = cDayNoteMakeUp.arg(workday->WorkdayName, workday->FollowWeekday);
    else if (rule.Holiday)
        preview.DayNote = cDayNoteHoliday.arg(holidayName);

    for (const TPlan &plan : APlans) {
        // One-time plans of other dates belong to other days.
        if (plan.PlanType == cPlanTypeOnce && plan.PlayDate != DateToStr(ADate))
            continue;
        TPreviewLine line{plan, false, QString()};
        // The round trip rejects any text that is not exactly in TimeToStr's form, since IsPlanDue
        // compares begin times as text.
        const QTime begin = TryStrToTime(plan.BeginTime);
        if (plan.Status != cStatusEnabled)
            line.Reason = cWhyDisabled;
        else if (!begin.isValid() || TimeToStr(begin) != plan.BeginTime)
            line.Reason = cWhyBadTime;
        else if (rule.Holiday && plan.PlanType != cPlanTypeOnce)
            line.Reason = cWhyHoliday.arg(holidayName);
        else
            line.Reason = WhyNot(plan, ADate, rule);
        // The same question the scheduler asks at the plan's second.
        line.Plays = line.Reason.isEmpty() && IsPlanDue(plan, QDateTime(ADate, begin), rule);
        // A plan that passed every check above yet is not due is shown with the unreadable-date
        // reason.
        if (line.Reason.isEmpty() && !line.Plays)
            line.Reason = cWhyBadDate;
        preview.Lines << line;
    }
    // Begin times are compared as text, which follows clock order for "HH:mm:ss" values; the
    // stable sort keeps the stored order among equal times.
    std::stable_sort(preview.Lines.begin(), preview.Lines.end(),
                     [](const TPreviewLine &A, const TPreviewLine &B) {
                         if (A.Plays != B.Plays)
                             return A.Plays;
                         return A.Plan.BeginTime < B.Plan.BeginTime;
                     });
    return preview;
}
