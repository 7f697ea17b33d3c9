#pragma once

#include "core/PlanRecords.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <atomic>

// The rules a record from a file meets before it is stored: the same the
// editors keep, so that whatever is imported can be shown, edited and
// played. Each check gives the rule a record breaks, in words for the user,
// or an empty text when it keeps them all.

// A file to import is refused before it is read when it is larger.
inline constexpr qint64 cMaxImportBytes = 20 * 1024 * 1024;
// Dates lie in these years.
inline constexpr int cFirstYear = 1900;
inline constexpr int cLastYear = 2100;
// A holiday spans at most this many days; a make-up entry given as a range
// at most this many (each of its days is stored).
inline constexpr int cMaxHolidayDays = 366;
inline constexpr int cMaxWorkdayRangeDays = 31;
// Names and paths are no longer than an edit box holds.
inline constexpr int cMaxTextLength = 32767;

// The bytes of a file to import, or why it cannot be used.
struct TImportFile
{
    QByteArray Bytes;
    QString Error;
};
TImportFile ReadImportFile(const QString &APath);
// The rule a file over cMaxImportBytes breaks.
QString BigFileRule();

// A date of the records' years.
QString DateRuleBroken(const QDate &ADate);
// A date text, exactly "yyyy-MM-dd".
QString DateTextRuleBroken(const QString &AText);
// A time text, exactly "HH:mm:ss".
QString TimeTextRuleBroken(const QString &AText);
// A name or path: not empty, no blanks around it, no control characters.
QString NameRuleBroken(const QString &AText);
// From ABegin to AEnd, both included, at most AMaxDays days.
QString RangeRuleBroken(const QDate &ABegin, const QDate &AEnd, int AMaxDays);

QString PlanRuleBroken(const TPlan &APlan);
QString HolidayRuleBroken(const THoliday &AHoliday);
QString WorkdayRuleBroken(const TWorkday &AWorkday);

// Shared with an import that runs on a thread of its own: how far it is,
// and whether the user asked to stop. A stopped import stores nothing.
struct TImportControl
{
    std::atomic<qint64> Done{0};
    std::atomic<qint64> Total{0};
    std::atomic<bool> Cancel{false};
};

// Raised inside an import's transaction when the user stops it, so that
// nothing of it is stored.
struct EImportCancelled
{
};
inline const QString cImportCancelled = QStringLiteral("已取消。");

// Counts one record of AControl (when there is one) and raises
// EImportCancelled when the user asked to stop.
void ImportStep(TImportControl *AControl);
