#pragma once

#include "core/GridModel.h"
#include "core/PlanRecords.h"
#include "core/PlanStore.h"
#include "core/SecondTicker.h"

#include <array>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

#include "core/DueRules.h"

struct TDataStore;
class TClock;
class TWriteQueue;

// A row whose date cannot be read: its kind and name, the field and the text.
// An enabled plan whose kind, begin time or play date cannot be read: the
// kind and name, the field and its text.
inline const QString cMsgUnplayable = QStringLiteral(
    "%1【%2】的%3“%4”无法识别，这个计划永远不会播放，其他计划照常播放。请修改或删除这个计划。");
inline const QString cMsgBadDate =
    QStringLiteral("%1【%2】的%3“%4”不是有效的日期，这一行已跳过，其他计划照常播放。");

// Today's schedule: loads the plan, holiday and playing grids, and on every
// tick moves the plans whose second has come into the playing list. Plans
// are read from the grids, never from the database.
class TScheduler : public QObject
{
    Q_OBJECT
public:
    struct TGrids
    {
        TVirtualTreeAdapter *Once;
        TVirtualTreeAdapter *Day;
        TVirtualTreeAdapter *Week;
        TVirtualTreeAdapter *Month;
        TVirtualTreeAdapter *Holiday;
        TVirtualTreeAdapter *Playing;
        // The make-up workdays; none without a grid.
        TVirtualTreeAdapter *Workday = nullptr;
    };
    TScheduler(const TGrids &AGrids, TDataStore &AStore, const TClock &AClock,
               QObject *AParent = nullptr);

    // Loaders
    void GetPlanList(TVirtualTreeAdapter *AFVST, const QString &APlanType);
    void GetHolidayList();
    void GetWorkdayList();
    void GetOncePlayingList();
    // The four kinds' grids and the playing list at once, from one read.
    void GetPlanLists();
    // The same grids from rows made elsewhere, in the same order.
    void ShowPlanLists(TPlanStore::TPlanGrids &&ARows);
    // Says, once each, which enabled plans are of a kind no list shows.
    void ReportUnknownKinds();
    // The same for plans read elsewhere.
    void ReportUnknownKinds(const QList<TPlan> &APlans);
    // Where the plans and holidays are stored.
    TDataStore &Store() const { return FStore; }
    // What "now" is.
    const TClock &Clock() const { return FClock; }
    // The grid that shows plans of APlanType, nullptr for an unknown type.
    TVirtualTreeAdapter *GridOf(const QString &APlanType) const;

    // Cells 1 to 10 of a plan row; empty texts for a row that does not exist.
    static TPlan LoadCurrentPlan(const TVirtualTreeAdapter *AFVST, int ARow);
    // Stores a plan's status; reloads its grid when that worked.
    bool SetPlanStatusById(const QString &APlanType, TVirtualTreeAdapter *AFVST, const QString &AID,
                           const QString &AStatus);

    // The scheduler tick: examines the current second and, after a late
    // tick, the seconds it missed (up to a minute back, same day).
    void tmrCheckPlanTimer();
    // The first check examines the seconds from ASecond on (within the
    // minute a late check catches up).
    void StartAt(const QDateTime &ASecond) { FTicker.StartAt(ASecond); }
    // Queues the plans due at ASecond.
    void CheckPlans(const QDateTime &ASecond);
    // Queues the plans due at ASecond, which has not come yet: their music
    // starts ahead so that it is heard on it. The regular check reaching
    // that second queues them no second time.
    void CheckSecondAhead(const QDateTime &ASecond);
    bool IsHolidayToday(const QDate &AToday);
    // What ADate is to the repeating plans, from the holiday and make-up
    // workday grids; kept until the day or either grid changes.
    TDayRule DayRule(const QDate &ADate);
    // The enabled make-up workday on ADate from its grid; an empty ID when
    // there is none.
    TWorkday MakeUpWorkdayOn(const QDate &ADate) const;
    // The records of the holiday and make-up workday grids.
    QList<THoliday> HolidaysInGrid() const;
    QList<TWorkday> WorkdaysInGrid() const;
    // The name of the first enabled holiday that covers ADate, empty when
    // none does.
    QString HolidayOn(const QDate &ADate) const;
    void CheckOncePlans(const QDateTime &ASecond);
    void CheckDayPlans(const QDateTime &ASecond);
    void CheckWeekPlans(const QDateTime &ASecond);
    void CheckMonthPlans(const QDateTime &ASecond);
    // Appends APlan to the playing list as waiting, unless a row of the same
    // type and name is there. True when appended.
    bool AddToPlayingList(const TPlan &APlan);

    // The first second after ANow, on ANow's day, at which a plan is due, and
    // the row of the first plan that falls due then (the head it will
    // start); an invalid time when none is due for the rest of the day.
    // In the last cLookAcrossMs of a day, the next day's first seconds
    // (as many) count too, so that a plan due at midnight is got ready and
    // started ahead of it like any other.
    struct TNextDue
    {
        QDateTime Second;
        TPlan Plan;
    };
    TNextDue NextDue(const QDateTime &ANow);
    static constexpr int cLookAcrossMs = 20000;
    // Changes whenever any grid the schedule reads changes.
    quint64 GridsRevision() const;

    // Where status changes are written; without one they are written
    // directly and a failure is only reported.
    TWriteQueue *Writes = nullptr;
    // Lets pending events run during the daily scan.
    std::function<void()> ProcessMessages;
    // Shows a problem found in the grids' data (a date that cannot be read).
    std::function<void(const QString &AMessage)> OnError;

private:
    // The rows of a plan grid by begin time (second of the day), in row
    // order within a second, rebuilt when the grid changes: a tick looks at
    // the rows of its second only. Rows whose begin time is no "HH:mm:ss"
    // are left out; they are never due.
    struct TTimeIndex
    {
        quint64 Revision = ~quint64(0);
        std::vector<std::pair<int, int>> Entries;
    };
    using TRevisions = std::array<quint64, 7>;
    TRevisions GridRevisions() const;

    // Brings AIndex up to date with AGrid.
    static const TTimeIndex &Indexed(const TVirtualTreeAdapter *AGrid, TTimeIndex &AIndex);
    std::vector<int> RowsAt(TVirtualTreeAdapter *AGrid, TTimeIndex &AIndex, const QTime &ATime);
    // The walk of the daily, weekly and monthly grids: the rows of ASecond
    // that are due are queued. AYield lets pending events run meanwhile.
    void CheckRepeatingPlans(TVirtualTreeAdapter *AGrid, TTimeIndex &AIndex,
                             const QDateTime &ASecond, bool AYield);
    // The due rules for a plan row; a date it cannot read is reported.
    bool IsDue(const TPlan &APlan, const QDateTime &ASecond);

    // Queues a plan due at ASecond, once per plan and due second.
    void QueueDue(const TPlan &APlan, const QDateTime &ASecond);
    // Shows AStatus for the plan AID in its grid without reading the database.
    static void ApplyStatus(TVirtualTreeAdapter *AFVST, const QString &AID, const QString &AStatus);
    void ReportBadDate(const QString &ARowKey, const QString &AKind, const QString &AName,
                       const TDateFault &AFault, const QString &AMessage = cMsgBadDate);
    // Reports, once each, the enabled rows of the plan grids that can never
    // play; a grid is looked at again only after it has changed.
    void ReportUnplayable();
    void FlushErrors();

    TGrids FGrids;
    TDataStore &FStore;
    const TClock &FClock;
    TTimeIndex FOnceIndex, FDayIndex, FWeekIndex, FMonthIndex;
    // The last answer of NextDue, valid while the grids and its day stand
    // and the time asked is before it.
    TRevisions FNextDueRevisions{};
    QDateTime FNextDueFrom;
    TNextDue FNextDue;
    TSecondTicker FTicker;
    TRevisions FCheckedRevisions{};
    QSet<QString> FQueued;
    QSet<QString> FPlayingKeys;
    quint64 FPlayingKeysRevision = ~quint64(0);
    QDate FQueuedDate;
    QHash<QString, QString> FReportedBadDates;
    std::array<quint64, 4> FUnplayableRevisions{~quint64(0), ~quint64(0), ~quint64(0), ~quint64(0)};
    // The last day rule, valid for its day and the two grids' revisions.
    QDate FRuleDate;
    quint64 FRuleHolidayRevision = 0;
    quint64 FRuleWorkdayRevision = 0;
    TDayRule FRule;
    QStringList FPendingErrors;
};
