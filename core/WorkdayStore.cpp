/*
 * Keeps the make-up workdays in tb_Workday of a shared TDatabase and adds that table to older
 * files on demand. Every method first calls EnsureTable, which runs the create statement once per
 * database generation and caches whether the table is there. Reads give an empty result when it is
 * not. Writes go ahead regardless: the plain ones go through Exec and give false once the failure
 * has been shown, while InsertWorkday uses ExecOrRaise so an import stops at the first row that
 * cannot be written.
 */
#include "core/WorkdayStore.h"

#include "core/Database.h"
#include "core/RecordRows.h"
#include "platform/Exceptions.h"

bool TWorkdayStore::EnsureTable()
{
    // Once for each file: one that cannot take the table now is read as
    // having none, without a failing statement (and a new connection) each
    // time.
    const quint64 generation = FDatabase.Generation();
    if (FTableChecked == generation)
        return FHasTable;
    // Marked before the attempt, so a generation whose create and existence check both fail is not
    // tried again either.
    FTableChecked = generation;
    try {
        // The 0 asks for no busy wait: a locked file fails at once and falls through to the
        // existence query instead of holding the caller.
        FDatabase.ExecOrRaise(TSql()
                                  .Add("create table if not exists tb_Workday (")
                                  .Add(" ID INTEGER PRIMARY KEY AUTOINCREMENT,")
                                  .Add(" Status TEXT, WorkdayName TEXT, WorkDate TEXT,")
                                  .Add(" FollowWeekday TEXT)"),
                              0);
        FHasTable = true;
    } catch (const ESqliteException &) {
        // Read-only or locked: the table may still be there.
        FHasTable = FDatabase.Exists(
            TSql().Add("select name from sqlite_master where type='table' and name='tb_Workday'"));
    }
    return FHasTable;
}

QList<TWorkday> TWorkdayStore::GetWorkdayList()
{
    QList<TWorkday> workdays;
    if (!EnsureTable())
        return workdays;
    // Entries on the same date keep the order they were added in, by ID.
    const auto table = FDatabase.Query(
        TSql().Add(" select * from tb_Workday ").Add(" order by WorkDate asc, ID asc "));
    for (const QStringList &cells : RowsOf(*table, WorkdayColumns()))
        workdays << WorkdayFromCells(cells);
    return workdays;
}

bool TWorkdayStore::IsWorkdayExists(const QString &AWorkDate)
{
    return EnsureTable() &&
           FDatabase.Exists(TSql().Add(" select ID from tb_Workday where WorkDate =?", AWorkDate));
}

namespace {

// Shared by AddWorkday and InsertWorkday so both write the same columns; ID is left to
// AUTOINCREMENT and Status comes from the record as given.
TSql InsertStatement(const TWorkday &AWorkday)
{
    return TSql()
        .Add(" insert into tb_Workday (Status, WorkdayName, WorkDate, FollowWeekday)")
        .Add(" values(?,?,?,?)", AWorkday.Status, AWorkday.WorkdayName, AWorkday.WorkDate,
             AWorkday.FollowWeekday);
}

} // namespace

bool TWorkdayStore::AddWorkday(const TWorkday &AWorkday)
{
    EnsureTable();
    return FDatabase.Exec(InsertStatement(AWorkday));
}

void TWorkdayStore::InsertWorkday(const TWorkday &AWorkday)
{
    EnsureTable();
    FDatabase.ExecOrRaise(InsertStatement(AWorkday));
}

bool TWorkdayStore::EditWorkday(const TWorkday &AWorkday)
{
    EnsureTable();
    return FDatabase.Exec(
        TSql()
            .Add(" update tb_Workday set WorkdayName =?", AWorkday.WorkdayName)
            .Add(", WorkDate =?, FollowWeekday =?", AWorkday.WorkDate, AWorkday.FollowWeekday)
            .Add(" where ID =?", SqlId(AWorkday.ID)));
}

bool TWorkdayStore::DeleteWorkdays(bool AFocusedOnly, const QString &AID)
{
    EnsureTable();
    TSql sql;
    sql.Add(" delete from tb_Workday ");
    // Without AFocusedOnly there is no where clause, every row is deleted and AID is ignored.
    if (AFocusedOnly)
        sql.Add(" where ID =?", SqlId(AID));
    return FDatabase.Exec(sql);
}

bool TWorkdayStore::SetWorkdayStatus(bool AEnable, bool AFocusedOnly, const QString &AID)
{
    EnsureTable();
    TSql sql;
    // Also applies to every row unless AFocusedOnly narrows it to AID.
    sql.Add(" update tb_Workday set Status=?", AEnable ? cStatusEnabled : cStatusDisabled);
    if (AFocusedOnly)
        sql.Add(" where ID =?", SqlId(AID));
    return FDatabase.Exec(sql);
}
