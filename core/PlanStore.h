#pragma once

#include "core/GridModel.h"
#include "core/PlanRecords.h"
#include "core/SqliteDatabase.h"

#include <QList>

class TDatabase;

// The owner of tb_Plan: every statement on the plans. Reads raise
// ESqliteException; writes give false once the database has shown why
// (a file that cannot be opened raises).
class TPlanStore
{
public:
    explicit TPlanStore(TDatabase &ADatabase) : FDatabase(ADatabase) {}

    // One plan kind's grid: enabled and disabled plans by begin time.
    QList<TPlan> GetPlanList(const QString &APlanType);
    // The four kinds' grids and the one-time plans left waiting or playing,
    // as grid rows, each as its own read would give it, from one read of
    // the table.
    struct TPlanGrids
    {
        TGridRows Once, Day, Week, Month, Playing;
    };
    TPlanGrids GetPlanGrids();
    // One-time plans left waiting or playing, by begin time.
    QList<TPlan> GetOncePlayingList();
    // Enabled plans of a kind the program does not know (none of the four):
    // no list shows them and they never play.
    QList<TPlan> GetUnknownKindPlans();
    // A plan name already used by an enabled or disabled plan of the type.
    bool IsExists(const QString &APlanName, const QString &APlanType);

    // A new plan, enabled.
    bool AddPlan(const TPlan &APlan);
    // A plan with the status it carries, for an import; raises
    // ESqliteException when it cannot be written.
    void InsertPlan(const TPlan &APlan);
    // A changed plan (name, dates, times, music, range) by APlan.ID.
    bool EditPlan(const TPlan &APlan);
    // The plan with AID of the type (AFocusedOnly), or every plan of the type.
    bool DeletePlans(const QString &APlanType, bool AFocusedOnly, const QString &AID = QString());
    // Enables or disables every enabled or disabled plan of the type.
    bool SetAllPlansStatus(const QString &AStatus, const QString &APlanType);
    // One plan's status by its ID.
    bool SetPlanStatusById(const QString &AStatus, const QString &AID);
    // The same write for the write queue: waits up to ABusyMs for another
    // program's lock and raises ESqliteException, with the engine's code,
    // when it cannot be written; nothing is shown.
    void WriteStatus(const QString &AStatus, const QString &AID, int ABusyMs);

private:
    QList<TPlan> Plans(const TSql &ASQL);
    TDatabase &FDatabase;
};
