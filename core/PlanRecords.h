#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

// Every text the records carry, compared literally wherever it is used.

// Plan types
inline const QString cPlanTypeOnce = QStringLiteral("一次性定时播放");
inline const QString cPlanTypeDay = QStringLiteral("每天定时播放");
inline const QString cPlanTypeWeek = QStringLiteral("每周定时播放");
inline const QString cPlanTypeMonth = QStringLiteral("每月定时播放");

// Statuses of plans, holidays, queue rows and log entries
inline const QString cStatusEnabled = QStringLiteral("已启用");
inline const QString cStatusDisabled = QStringLiteral("已禁用");
inline const QString cStatusWaiting = QStringLiteral("等待播放");
inline const QString cStatusPlaying = QStringLiteral("正在播放");
inline const QString cStatusDone = QStringLiteral("成功完成");
inline const QString cStatusUserStopped = QStringLiteral("用户终止播放");

// A plan without a date range carries this in both limit fields.
inline const QString cNoLimit = QStringLiteral("不限制");

// Pieces of the play-date texts
inline const QString cPlayDateDaily = QStringLiteral("每天");
inline const QString cWeekPrefix = QStringLiteral("周");
inline const QString cWeekSeparator = QStringLiteral("、");
inline const QString cMonthPrefix = QStringLiteral("每月");
inline const QString cMonthSuffix = QStringLiteral("号");
inline const QString cWeekdayMon = QStringLiteral("一");
inline const QString cWeekdayTue = QStringLiteral("二");
inline const QString cWeekdayWed = QStringLiteral("三");
inline const QString cWeekdayThu = QStringLiteral("四");
inline const QString cWeekdayFri = QStringLiteral("五");
inline const QString cWeekdaySat = QStringLiteral("六");
inline const QString cWeekdaySun = QStringLiteral("日");

// Text forms of dates and times
inline const QString cFmtDate = QStringLiteral("yyyy-MM-dd");
inline const QString cFmtTime = QStringLiteral("HH:mm:ss");
inline const QString cFmtDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// One plan as stored in tb_Plan; every field is text.
struct TPlan
{
    QString ID;
    QString PlanType;
    QString Status;
    QString PlanName;
    QString PlayDate;
    QString BeginTime;
    QString EndTime;
    QString MusicUrl;
    QString LimitBeginDate;
    QString LimitEndDate;
};

// One holiday as stored in tb_Holiday.
struct THoliday
{
    QString ID;
    QString Status;
    QString HolidayName;
    QString BeginDate;
    QString EndDate;
};

// A make-up workday (调休上班), as stored in tb_Workday: a date that is a
// working day whatever the holidays say, on which the weekly plans of the
// weekday FollowWeekday ("周一" ... "周日") play.
struct TWorkday
{
    QString ID;
    QString Status;
    QString WorkdayName;
    QString WorkDate;
    QString FollowWeekday;
};

// One run-log entry as stored in tb_Log.
struct TLogEntry
{
    QString ID;
    QString CreateTime;
    QString PlanType;
    QString Status;
    QString PlanName;
    QString PlayDate;
    QString BeginTime;
    QString EndTime;
    QString MusicUrl;
    QString LimitBeginDate;
    QString LimitEndDate;
    // Proof of play, empty in entries written before it was kept: when the
    // music started ("yyyy-MM-dd HH:mm:ss.zzz"), how long it played
    // ("HH:mm:ss") and whether it started after its second.
    QString StartTime;
    QString PlayedFor;
    QString Late;
    // Where it was heard: the buildings of the network broadcast that were
    // connected while it played, or this computer's own output (empty in
    // older entries).
    QString HeardAt;
};

// The proof of play of one plan, as the run log keeps it.
struct TPlayProof
{
    QString StartTime;
    QString PlayedFor;
    QString Late;
    QString HeardAt;
};

// Cells of a plan row in the plan grids and the playing list.
namespace PlanCell {
enum : int
{
    RowNo = 0,
    ID,
    PlanType,
    Status,
    PlanName,
    PlayDate,
    BeginTime,
    EndTime,
    MusicUrl,
    LimitBeginDate,
    LimitEndDate,
    Count
};
}

// Cells of a holiday row.
namespace HolidayCell {
enum : int
{
    RowNo = 0,
    ID,
    Status,
    HolidayName,
    BeginDate,
    EndDate,
    Count
};
}

// Cells of a make-up workday row.
namespace WorkdayCell {
enum : int
{
    RowNo = 0,
    ID,
    Status,
    WorkdayName,
    WorkDate,
    FollowWeekday,
    Count
};
}

// Cells of a run-log row.
namespace LogCell {
enum : int
{
    RowNo = 0,
    ID,
    CreateTime,
    PlanType,
    Status,
    PlanName,
    PlayDate,
    BeginTime,
    EndTime,
    MusicUrl,
    LimitBeginDate,
    LimitEndDate,
    StartTime,
    PlayedFor,
    Late,
    HeardAt,
    Count
};
}

// Column names of each table in the order of the row cells from cell 1 on.
const QStringList &PlanColumns();
const QStringList &HolidayColumns();
const QStringList &LogColumns();
// The run log's proof-of-play columns, after LogColumns.
const QStringList &LogProofColumns();
const QStringList &WorkdayColumns();

// The plan's fields as cells 1 to 10 of a plan row, and back.
QStringList PlanToCells(const TPlan &APlan);
TPlan PlanFromCells(const QStringList &ACells);
// The same for holidays and log entries, in the order of their columns.
QStringList HolidayToCells(const THoliday &AHoliday);
THoliday HolidayFromCells(const QStringList &ACells);
QStringList WorkdayToCells(const TWorkday &AWorkday);
TWorkday WorkdayFromCells(const QStringList &ACells);
QStringList LogEntryToCells(const TLogEntry &AEntry);
TLogEntry LogEntryFromCells(const QStringList &ACells);

// Weekday characters from Monday (index 0) to Sunday (index 6).
const std::array<QString, 7> &WeekdayChars();
// The weekday character of a date: "一" for a Monday ... "日" for a Sunday.
QString WeekdayCharOf(const QDate &ADate);
// "周一" ... "周日" for 1 (Monday) ... 7 (Sunday), and back; 0 for a text
// that names no weekday.
QString WeekdayName(int ADay);
int WeekdayFromName(const QString &AName);
// "周" and the chosen days Monday to Sunday joined by "、"; empty when none.
QString WeekPlayDate(const std::array<bool, 7> &ADays);
// "每月 " + day + " 号"
QString MonthPlayDate(const QString &ADay);
