/*
 * Checks imported records and the file they come from. Each check gives an empty text when its
 * rules hold, and otherwise the message of the first rule broken. The checks for plans, holidays
 * and workdays run their field rules in a fixed order through Check, then the rules that join
 * fields, such as an end after a begin, which need those fields to have parsed. ReadImportFile
 * caps the bytes it reads, and ImportStep lets a long import be counted and cancelled between
 * records.
 */
#include "core/ImportRules.h"

#include "core/FormatHelper.h"
#include "core/StringHelper.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString cRuleBigFile = QStringLiteral("文件大于 %1 MB，不能导入。");
const QString cRuleDate = QStringLiteral("日期“%1”须为 yyyy-MM-dd 格式的有效日期。");
const QString cRuleYear = QStringLiteral("日期 %1 须在 %2 年至 %3 年之间。");
const QString cRuleTime =
    QStringLiteral("时间“%1”须为 HH:mm:ss 格式（如 08:00:00），前后不能有空格。");
const QString cRuleNoName = QStringLiteral("名称或文件不能为空。");
const QString cRuleBlanks = QStringLiteral("“%1”前后不能有空格。");
const QString cRuleControl = QStringLiteral("名称或文件中不能有换行符等控制字符。");
const QString cRuleLong = QStringLiteral("名称或文件长于 %1 个字符。");
const QString cRuleReversed = QStringLiteral("结束日期 %1 早于开始日期 %2。");
const QString cRuleLongRange = QStringLiteral("%1 至 %2 超过了 %3 天。");
const QString cRuleKind = QStringLiteral("计划类型“%1”本软件不认识。");
const QString cRuleStatus = QStringLiteral("状态须为“已启用”或“已禁用”。");
const QString cRuleEndTime = QStringLiteral("结束时间 %1 须晚于开始时间 %2。");
const QString cRuleDaily = QStringLiteral("每天的计划的播放日期须为“每天”。");
const QString cRuleWeekdays =
    QStringLiteral("每周的计划的播放日期“%1”须为“周”后跟星期几（如“周一、周三”），至少一天。");
const QString cRuleMonthDay =
    QStringLiteral("每月的计划的播放日期“%1”须为“每月 1 号”至“每月 31 号”。");
const QString cRuleOnceLimit = QStringLiteral("一次性计划没有限制日期，须为“不限制”。");
const QString cRuleLimit = QStringLiteral("限制日期须同为“不限制”，或同为日期。");
const QString cRuleWeekday = QStringLiteral("按星期“%1”须为“周一”至“周日”。");

// Every text is computed before the call, so every rule in the list is checked, but only the first
// one broken in list order is reported.
QString Check(const std::initializer_list<QString> &ABroken)
{
    for (const QString &broken : ABroken)
        if (!broken.isEmpty())
            return broken;
    return {};
}

QString StatusRuleBroken(const QString &AStatus)
{
    return AStatus == cStatusEnabled || AStatus == cStatusDisabled ? QString() : cRuleStatus;
}

QString PlayDateRuleBroken(const TPlan &APlan)
{
    const QString &text = APlan.PlayDate;
    // Any kind other than the first three is treated as monthly; PlanRuleBroken has already turned
    // away unknown kinds.
    if (APlan.PlanType == cPlanTypeOnce)
        return DateTextRuleBroken(text);
    if (APlan.PlanType == cPlanTypeDay)
        return text == cPlayDateDaily ? QString() : cRuleDaily;
    if (APlan.PlanType == cPlanTypeWeek) {
        // The text the editor writes for the days it names, and no other.
        std::array<bool, 7> days{};
        // The days are those whose character appears anywhere in the text. The text must then
        // equal what WeekPlayDate writes for those days, so order, separators and any stray
        // characters are all checked at once.
        for (size_t i = 0; i < 7; ++i)
            days[i] = text.contains(WeekdayChars()[i]);
        return !text.isEmpty() && WeekPlayDate(days) == text ? QString() : cRuleWeekdays.arg(text);
    }
    // The text must match one of the 31 texts that MonthPlayDate writes.
    for (int day = 1; day <= 31; ++day)
        if (text == MonthPlayDate(QString::number(day)))
            return {};
    return cRuleMonthDay.arg(text);
}

QString LimitRuleBroken(const TPlan &APlan)
{
    const bool beginFree = APlan.LimitBeginDate == cNoLimit;
    const bool endFree = APlan.LimitEndDate == cNoLimit;
    if (APlan.PlanType == cPlanTypeOnce)
        return beginFree && endFree ? QString() : cRuleOnceLimit;
    if (beginFree && endFree)
        return {};
    // One free end with one dated end is not allowed.
    if (beginFree || endFree)
        return cRuleLimit;
    if (const QString broken = Check(
            {DateTextRuleBroken(APlan.LimitBeginDate), DateTextRuleBroken(APlan.LimitEndDate)});
        !broken.isEmpty())
        return broken;
    // A day limit of 0 puts no cap on the length of the range.
    return RangeRuleBroken(TryStrToDate(APlan.LimitBeginDate), TryStrToDate(APlan.LimitEndDate), 0);
}

} // namespace

TImportFile ReadImportFile(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("无法打开文件：") + file.errorString()};
    const QString tooBig = BigFileRule();
    // The size is looked at first; a device or pipe that gives more than
    // the cap is cut off at it all the same.
    if (file.size() > cMaxImportBytes)
        return {{}, tooBig};
    // Reading one byte past the cap tells a stream that goes beyond the cap from one that just
    // fits.
    TImportFile read{file.read(cMaxImportBytes + 1), {}};
    if (read.Bytes.size() > cMaxImportBytes)
        return {{}, tooBig};
    // A read error is reported only when the size was within the cap.
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("无法读取文件：") + file.errorString()};
    return read;
}

QString BigFileRule()
{
    return cRuleBigFile.arg(cMaxImportBytes / 1024 / 1024);
}

QString DateRuleBroken(const QDate &ADate)
{
    if (!ADate.isValid())
        return cRuleDate.arg(QString());
    if (ADate.year() < cFirstYear || ADate.year() > cLastYear)
        return cRuleYear.arg(ADate.toString(cFmtDate)).arg(cFirstYear).arg(cLastYear);
    return {};
}

QString DateTextRuleBroken(const QString &AText)
{
    const QDate date = QDate::fromString(AText, cFmtDate);
    // The text is not trimmed and must read back unchanged through DateToStr, so only the exact
    // yyyy-MM-dd form passes; the text shown in the message is cut to 40 characters.
    if (!date.isValid() || DateToStr(date) != AText)
        return cRuleDate.arg(AText.left(40));
    return DateRuleBroken(date);
}

QString TimeTextRuleBroken(const QString &AText)
{
    const QTime time = QTime::fromString(AText, cFmtTime);
    if (!time.isValid() || TimeToStr(time) != AText)
        return cRuleTime.arg(AText.left(40));
    return {};
}

QString NameRuleBroken(const QString &AText)
{
    // The checks run in this order, so a name of only spaces gets the empty-name message, not the
    // blanks one.
    if (AText.trimmed().isEmpty())
        return cRuleNoName;
    if (AText.size() > cMaxTextLength)
        return cRuleLong.arg(cMaxTextLength);
    if (AText.trimmed() != AText)
        return cRuleBlanks.arg(AText.trimmed().left(40));
    for (const QChar c : AText)
        if (c.category() == QChar::Other_Control)
            return cRuleControl;
    return {};
}

QString RangeRuleBroken(const QDate &ABegin, const QDate &AEnd, int AMaxDays)
{
    if (const QString broken = Check({DateRuleBroken(ABegin), DateRuleBroken(AEnd)});
        !broken.isEmpty())
        return broken;
    if (AEnd < ABegin)
        return cRuleReversed.arg(DateToStr(AEnd), DateToStr(ABegin));
    // Both ends count: a range from a day to itself is 1 day, so with a cap of 7, a day to the
    // sixth day after it passes and to the seventh does not.
    if (AMaxDays > 0 && ABegin.daysTo(AEnd) + 1 > AMaxDays)
        return cRuleLongRange.arg(DateToStr(ABegin), DateToStr(AEnd)).arg(AMaxDays);
    return {};
}

QString PlanRuleBroken(const TPlan &APlan)
{
    // The kind is checked first because the play-date rule relies on it being one of these four.
    if (APlan.PlanType != cPlanTypeOnce && APlan.PlanType != cPlanTypeDay &&
        APlan.PlanType != cPlanTypeWeek && APlan.PlanType != cPlanTypeMonth)
        return cRuleKind.arg(APlan.PlanType.left(40));
    if (const QString broken =
            Check({StatusRuleBroken(APlan.Status), NameRuleBroken(APlan.PlanName),
                   PlayDateRuleBroken(APlan), TimeTextRuleBroken(APlan.BeginTime),
                   TimeTextRuleBroken(APlan.EndTime), NameRuleBroken(APlan.MusicUrl)});
        !broken.isEmpty())
        return broken;
    // Both times are known to be valid here; an end equal to the begin fails as well.
    if (TryStrToTime(APlan.EndTime) <= TryStrToTime(APlan.BeginTime))
        return cRuleEndTime.arg(APlan.EndTime, APlan.BeginTime);
    return LimitRuleBroken(APlan);
}

QString HolidayRuleBroken(const THoliday &AHoliday)
{
    if (const QString broken =
            Check({StatusRuleBroken(AHoliday.Status), NameRuleBroken(AHoliday.HolidayName),
                   DateTextRuleBroken(AHoliday.BeginDate), DateTextRuleBroken(AHoliday.EndDate)});
        !broken.isEmpty())
        return broken;
    return RangeRuleBroken(TryStrToDate(AHoliday.BeginDate), TryStrToDate(AHoliday.EndDate),
                           cMaxHolidayDays);
}

QString WorkdayRuleBroken(const TWorkday &AWorkday)
{
    if (const QString broken =
            Check({StatusRuleBroken(AWorkday.Status), NameRuleBroken(AWorkday.WorkdayName),
                   DateTextRuleBroken(AWorkday.WorkDate)});
        !broken.isEmpty())
        return broken;
    // A follow weekday that WeekdayFromName maps to 0 is not recognised.
    return WeekdayFromName(AWorkday.FollowWeekday) != 0
               ? QString()
               : cRuleWeekday.arg(AWorkday.FollowWeekday.left(40));
}

void ImportStep(TImportControl *AControl)
{
    if (!AControl)
        return;
    // Cancellation is checked before the step is counted, so Done counts only the steps that were
    // let through.
    if (AControl->Cancel.load())
        throw EImportCancelled{};
    ++AControl->Done;
}
