/*
 * Builds each tb_Holiday statement with TSql, binding every value through a placeholder, and runs
 * it on the shared TDatabase. A query comes back as a table that RowsOf reads as text rows by
 * HolidayColumns, and HolidayFromCells turns each row into a THoliday.
 */
#include "core/HolidayStore.h"

#include "core/Database.h"
#include "core/RecordRows.h"

namespace {

// One insert is shared by AddHoliday and InsertHoliday, so both write the same four columns; the
// ID is not written.
TSql InsertStatement(const THoliday &AHoliday)
{
    return TSql()
        .Add(" insert into tb_Holiday")
        .Add("(HolidayName, Status, BeginDate, EndDate )")
        .Add(" values(?,", AHoliday.HolidayName)
        .Add("?,?,?)", AHoliday.Status, AHoliday.BeginDate, AHoliday.EndDate);
}

} // namespace

QList<THoliday> THolidayStore::GetHolidayList()
{
    const auto table = FDatabase.Query(
        TSql().Add(" select * ").Add(" from tb_Holiday ").Add(" order by BeginDate asc "));
    QList<THoliday> holidays;
    for (const QStringList &cells : RowsOf(*table, HolidayColumns()))
        holidays << HolidayFromCells(cells);
    return holidays;
}

bool THolidayStore::IsHolidayExists(const QString &AHolidayName)
{
    return FDatabase.Exists(TSql()
                                .Add(" select HolidayName ")
                                .Add(" from tb_Holiday")
                                .Add(" where HolidayName =?", AHolidayName));
}

bool THolidayStore::AddHoliday(const THoliday &AHoliday)
{
    return FDatabase.Exec(InsertStatement(AHoliday));
}

bool THolidayStore::EditHoliday(const THoliday &AHoliday)
{
    // Status is not changed here; SetHolidayStatus changes it.
    return FDatabase.Exec(TSql()
                              .Add(" update tb_Holiday set ")
                              .Add(" HolidayName =?", AHoliday.HolidayName)
                              .Add(",BeginDate   =?", AHoliday.BeginDate)
                              .Add(",EndDate=?", AHoliday.EndDate)
                              .Add(" where ID =?", SqlId(AHoliday.ID)));
}

bool THolidayStore::DeleteHolidays(bool AFocusedOnly, const QString &AID)
{
    TSql sql;
    sql.Add(" delete from tb_Holiday ");
    // Without AFocusedOnly there is no where clause, so every holiday is deleted and AID goes
    // unused.
    if (AFocusedOnly)
        sql.Add(" where ID =?", SqlId(AID));
    return FDatabase.Exec(sql);
}

bool THolidayStore::SetHolidayStatus(bool AEnable, bool AFocusedOnly, const QString &AID)
{
    TSql sql;
    // The status is written as the same enabled or disabled text the import rules accept; without
    // AFocusedOnly every row is updated.
    sql.Add(" update tb_Holiday set ").Add(" Status=?", AEnable ? cStatusEnabled : cStatusDisabled);
    if (AFocusedOnly)
        sql.Add(" where ID =?", SqlId(AID));
    return FDatabase.Exec(sql);
}

void THolidayStore::InsertHoliday(const THoliday &AHoliday)
{
    FDatabase.ExecOrRaise(InsertStatement(AHoliday));
}
