#pragma once

#include "core/DataStore.h"
#include "core/PlanRecords.h"
#include "engine/Playback.h"
#include "engine/RunLog.h"
#include "engine/Schedule.h"
#include "engine/WriteQueue.h"
#include "platform/Clock.h"
#include "tests/TestSupport.h"

#include <memory>

// The engine without a window: the grids' models, the scheduler, the run log
// and playback over a real database in a temporary program folder, with the
// clock fixed.
struct TEngineFixture
{
    TProgramFolder Folder;
    TFixedClock FixedClock{QDateTime(QDate(2017, 5, 1), QTime(7, 0, 0))};
    TGridModel OnceModel, DayModel, WeekModel, MonthModel, HolidayModel, PlayingModel, LogModel,
        WorkdayModel;
    TVirtualTreeAdapter Once{&OnceModel, true}, Day{&DayModel, true}, Week{&WeekModel, true},
        Month{&MonthModel, true}, Holiday{&HolidayModel, true}, Playing{&PlayingModel, true},
        Log{&LogModel, true}, Workday{&WorkdayModel, true};
    TWriteQueue Writes;
    TScheduler Schedule{
        {&Once, &Day, &Week, &Month, &Holiday, &Playing, &Workday}, Store(), FixedClock};
    TRunLog RunLog{&Log, Store(), FixedClock};
    std::unique_ptr<TPlayback> Playback;
    QStringList Errors;

    TEngineFixture();
    ~TEngineFixture();

    void SetNow(const QDateTime &ANow) { FixedClock.SetNow(ANow); }
    // Sets the clock and runs one scheduler tick.
    void TickAt(const QDateTime &ANow);

    // Stores a plan (enabled unless AStatus says otherwise) and returns its ID.
    QString AddPlan(const QString &AType, const QString &AName, const QString &APlayDate,
                    const QString &ABegin, const QString &AEnd = QStringLiteral("23:59:59"),
                    const QString &AMusic = QString(), const QString &ALimitBegin = cNoLimit,
                    const QString &ALimitEnd = cNoLimit, const QString &AStatus = cStatusEnabled);
    void AddHoliday(const QString &AName, const QString &ABegin, const QString &AEnd,
                    const QString &AStatus = cStatusEnabled);
    void AddWorkday(const QString &AName, const QString &ADate, const QString &AFollows,
                    const QString &AStatus = cStatusEnabled);
    // Reloads every grid from the database, as the window does at start.
    void LoadAll();

    QStringList PlayingNames() const;
    QString PlanStatus(const QString &AID) const;
    // Run-log entries, newest first, as "name status".
    QStringList LogEntries() const;
    // A copy of a test music file in the program folder, under a name with
    // blanks, a quote and Chinese in its path.
    QString Music(const QString &AFile) const;
};
