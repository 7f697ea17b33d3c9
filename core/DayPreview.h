#pragma once

#include "core/DueRules.h"
#include "core/PlanRecords.h"

#include <QDate>
#include <QList>
#include <QString>

// What a day holds, before it comes: every plan that will play on it, in
// the order of their begin times, and the ones that will not, with why. It
// asks the due rules the scheduler asks, so the two agree.
struct TPreviewLine
{
    TPlan Plan;
    bool Plays = false;
    // Why it does not play; empty when it does.
    QString Reason;
};

struct TDayPreview
{
    QDate Date;
    // The holiday that silences the repeating plans, or the make-up workday
    // and the weekday it follows; empty on an ordinary day.
    QString DayNote;
    // The plans that play first, by begin time, then the others, by begin
    // time. One-time plans of other dates are left out.
    QList<TPreviewLine> Lines;
    int Playing() const;
};

// The reasons, as the preview shows them.
inline const QString cWhyDisabled = QStringLiteral("已禁用");
inline const QString cWhyHoliday = QStringLiteral("节假日【%1】不播放");
inline const QString cWhyWeekday = QStringLiteral("不是它的星期");
inline const QString cWhyMakeUpWeekday = QStringLiteral("调休上班日按%1的计划，不是它的星期");
inline const QString cWhyMonthDay = QStringLiteral("不是它的日子");
inline const QString cWhyRange = QStringLiteral("不在限制日期内");
inline const QString cWhyBadDate = QStringLiteral("日期无法读取");
inline const QString cWhyBadTime = QStringLiteral("开始时间无法读取");
inline const QString cDayNoteHoliday = QStringLiteral("节假日【%1】：只播放一次性计划");
inline const QString cDayNoteMakeUp = QStringLiteral("调休上班日【%1】：按%2的计划播放");

// APlans: the plans of every kind as stored (enabled and disabled).
TDayPreview PreviewDay(const QList<TPlan> &APlans, const QList<THoliday> &AHolidays,
                       const QList<TWorkday> &AWorkdays, const QDate &ADate);
