/*
 * Builds each statement on tb_Plan with TSql, binding every value through a ? placeholder, and
 * runs it on the shared TDatabase. Most reads go through Plans, which turns a whole result into
 * TPlan records by column name. GetPlanGrids instead builds grid rows in a ReadRows callback, one
 * row at a time. Writes report failure in two ways: Exec gives false, while ExecOrRaise, used by
 * InsertPlan and WriteStatus, raises. The status literals inside the SQL text are the same texts
 * as cStatusEnabled, cStatusDisabled, cStatusWaiting and cStatusPlaying.
 */
#include "core/PlanStore.h"

#include "core/Database.h"
#include "core/RecordRows.h"

QList<TPlan> TPlanStore::Plans(const TSql &ASQL)
{
    // PlansOf reads the result to its end and raises when the result lacks any plan column.
    return PlansOf(*FDatabase.Query(ASQL));
}

QList<TPlan> TPlanStore::GetPlanList(const QString &APlanType)
{
    // Only enabled and disabled rows are read, so a one-time plan that is waiting or playing shows
    // up only through GetOncePlayingList.
    return Plans(TSql()
                     .Add(" select * ")
                     .Add(" from tb_Plan ")
                     .Add(" where PlanType =?", APlanType)
                     .Add(" and Status in('已启用','已禁用')")
                     .Add(" order by BeginTime asc "));
}

TPlanStore::TPlanGrids TPlanStore::GetPlanGrids()
{
    // One pass over the table in the lists' order, each row made straight
    // into its list's grid row, with no table or plan records between.
    // Within a time, rows keep the order of the table's key, as each list's
    // own read gives them.
    TPlanGrids grids;
    // Where each of the row's cells from cell 1 on is in the result; a
    // missing column raises, with rows or without.
    QList<int> at;
    // Ordering by BeginTime and then ID, across all four statuses, gives every list its rows in
    // one pass. Row numbers are counted per list as the rows arrive.
    const QStringList columns =
        FDatabase.ReadRows(TSql()
                               .Add(" select * ")
                               .Add(" from tb_Plan ")
                               .Add(" where Status in('已启用','已禁用','等待播放','正在播放')")
                               .Add(" order by BeginTime asc, ID asc "),
                           [&](const TSqlRow &ARow) {
                               // The column positions are found once, from the first row, and
                               // reused for every later row.
                               if (at.isEmpty())
                                   at = ColumnIndexes(ARow.Columns(), PlanColumns());
                               const QString type = ARow.Text(at[PlanCell::PlanType - 1]);
                               const QString status = ARow.Text(at[PlanCell::Status - 1]);
                               TGridRows *rows = nullptr;
                               // A waiting or playing row goes to the playing list only when it is
                               // a one-time plan, so a waiting daily plan lands in no grid. An
                               // enabled or disabled row goes to its kind's grid, and a kind that
                               // none of the four texts names is dropped.
                               if (status == cStatusWaiting || status == cStatusPlaying)
                                   rows = type == cPlanTypeOnce ? &grids.Playing : nullptr;
                               else if (type == cPlanTypeOnce)
                                   rows = &grids.Once;
                               else if (type == cPlanTypeDay)
                                   rows = &grids.Day;
                               else if (type == cPlanTypeWeek)
                                   rows = &grids.Week;
                               else if (type == cPlanTypeMonth)
                                   rows = &grids.Month;
                               if (!rows)
                                   return;
                               // Cell 0 is the row's 1-based number within its own list: the third
                               // weekly plan gets "3", however many rows of other kinds came
                               // before it.
                               TGridCells &cells =
                                   rows->Add(QString::number(rows->Count() + 1), PlanCell::Count);
                               // Column i of PlanColumns goes to cell i + 1, which keeps the
                               // PlanCell layout with the row number in cell 0.
                               for (qsizetype i = 0; i < at.size(); ++i)
                                   cells.Set(size_t(i) + 1, ARow.Text(at[i]), PlanCell::Count);
                           });
    // With no rows the callback never ran, so the check runs here on the result's column names. An
    // empty table then raises for a missing column, just as a filled one would.
    if (at.isEmpty())
        ColumnIndexes(columns, PlanColumns());
    return grids;
}

QList<TPlan> TPlanStore::GetOncePlayingList()
{
    return Plans(TSql()
                     .Add(" select * ")
                     .Add(" from tb_Plan ")
                     .Add(" where PlanType =?", cPlanTypeOnce)
                     .Add(" and Status in('等待播放','正在播放')")
                     .Add(" order by BeginTime asc "));
}

QList<TPlan> TPlanStore::GetUnknownKindPlans()
{
    // The four known type texts are bound as parameters, so this test agrees with the literal
    // comparisons in GetPlanGrids. Only enabled rows count.
    return Plans(TSql()
                     .Add(" select * ")
                     .Add(" from tb_Plan ")
                     .Add(" where PlanType not in (?,?,?,?)", cPlanTypeOnce, cPlanTypeDay,
                          cPlanTypeWeek, cPlanTypeMonth)
                     .Add(" and Status = ?", cStatusEnabled)
                     .Add(" order by ID asc "));
}

bool TPlanStore::IsExists(const QString &APlanName, const QString &APlanType)
{
    // Waiting and playing rows are ignored here, so a name held only by a one-time plan in the
    // playing list can be added again.
    return FDatabase.Exists(TSql()
                                .Add(" select PlanName ")
                                .Add(" from tb_Plan ")
                                .Add(" where Status in ('已启用','已禁用')")
                                .Add(" and PlanName =?", APlanName)
                                .Add(" and PlanType =?", APlanType));
}

bool TPlanStore::AddPlan(const TPlan &APlan)
{
    // The enabled status is always written, whatever APlan.Status holds, and no ID is written.
    // InsertPlan is the write that keeps the record's own status.
    return FDatabase.Exec(TSql()
                              .Add(" insert into tb_Plan ")
                              .Add("(PlanType,       Status, ")
                              .Add(" PlanName,       PlayDate, ")
                              .Add(" BeginTime,      EndTime,  MusicUrl ,")
                              .Add(" LimitBeginDate, LimitEndDate )")
                              .Add(" values(?,'已启用',", APlan.PlanType)
                              .Add("?,?,", APlan.PlanName, APlan.PlayDate)
                              .Add("?,?,?,", APlan.BeginTime, APlan.EndTime, APlan.MusicUrl)
                              .Add("?,?)", APlan.LimitBeginDate, APlan.LimitEndDate));
}

bool TPlanStore::EditPlan(const TPlan &APlan)
{
    // PlanType and Status are left untouched, so an edit can neither move a plan to another kind
    // nor enable or disable it.
    return FDatabase.Exec(TSql()
                              .Add(" update tb_Plan set ")
                              .Add("  PlanName =?", APlan.PlanName)
                              .Add(" ,PlayDate =?", APlan.PlayDate)
                              .Add(" ,BeginTime =?", APlan.BeginTime)
                              .Add(" ,EndTime =?", APlan.EndTime)
                              .Add(" ,MusicUrl =?", APlan.MusicUrl)
                              .Add(" ,LimitBeginDate =?", APlan.LimitBeginDate)
                              .Add(" ,LimitEndDate=?", APlan.LimitEndDate)
                              .Add(" where ID=?", SqlId(APlan.ID)));
}

bool TPlanStore::DeletePlans(const QString &APlanType, bool AFocusedOnly, const QString &AID)
{
    TSql sql;
    // The type is always part of the condition. With AFocusedOnly, an ID that belongs to a plan of
    // another kind deletes nothing. Without it, every row of the type goes, waiting and playing
    // ones included.
    sql.Add(" delete from tb_Plan ").Add(" where PlanType =?", APlanType);
    if (AFocusedOnly)
        sql.Add(" and ID =?", SqlId(AID));
    return FDatabase.Exec(sql);
}

bool TPlanStore::SetAllPlansStatus(const QString &AStatus, const QString &APlanType)
{
    // Only rows that are enabled or disabled change, so one-time plans that are waiting or playing
    // keep their status when a whole kind is switched.
    return FDatabase.Exec(TSql()
                              .Add(" update tb_Plan set ")
                              .Add(" Status=?", AStatus)
                              .Add(" where Status in('已禁用','已启用') ")
                              .Add(" and PlanType =?", APlanType));
}

namespace {

// SetPlanStatusById and WriteStatus both use this one update, so they write the same statement and
// differ only in how a failure reaches the caller.
TSql PlanStatusStatement(const QString &AStatus, const QString &AID)
{
    return TSql()
        .Add(" update tb_Plan set ")
        .Add(" Status=?", AStatus)
        .Add(" where ID =?", SqlId(AID));
}

} // namespace

bool TPlanStore::SetPlanStatusById(const QString &AStatus, const QString &AID)
{
    return FDatabase.Exec(PlanStatusStatement(AStatus, AID));
}

void TPlanStore::WriteStatus(const QString &AStatus, const QString &AID, int ABusyMs)
{
    FDatabase.ExecOrRaise(PlanStatusStatement(AStatus, AID), ABusyMs);
}

void TPlanStore::InsertPlan(const TPlan &APlan)
{
    // Unlike AddPlan, every field comes from APlan, Status included. A failure raises
    // ESqliteException, which ImportSchedule catches.
    FDatabase.ExecOrRaise(TSql()
                              .Add(" insert into tb_Plan (PlanType, Status, PlanName, PlayDate,")
                              .Add(" BeginTime, EndTime, MusicUrl, LimitBeginDate, LimitEndDate)")
                              .Add(" values(?,?,?,?,?,?,?,?,?)", APlan.PlanType, APlan.Status,
                                   APlan.PlanName, APlan.PlayDate, APlan.BeginTime, APlan.EndTime,
                                   APlan.MusicUrl, APlan.LimitBeginDate, APlan.LimitEndDate));
}
