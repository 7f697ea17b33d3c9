#include "core/LogStore.h"

#include "core/Database.h"
#include "core/RecordRows.h"
#include "platform/Exceptions.h"

namespace {

TSql AddLogStatement(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus)
{
    return TSql()
        .Add(" insert into tb_Log (CreateTime, ")
        .Add(" PlanType, Status,")
        .Add(" PlanName, PlayDate, ")
        .Add(" BeginTime, EndTime, ")
        .Add(" MusicUrl, ")
        .Add(" LimitBeginDate, LimitEndDate ) ")
        .Add(" values(?,", ACreateTime)
        .Add("?,?,", APlan.PlanType, AStatus)
        .Add("?,?,", APlan.PlanName, APlan.PlayDate)
        .Add("?,?,", APlan.BeginTime, APlan.EndTime)
        .Add("?,", APlan.MusicUrl)
        .Add("?,?)", APlan.LimitBeginDate, APlan.LimitEndDate);
}

} // namespace

void TLogStore::EnsureIndex()
{
    if (FIndexChecked)
        return;
    FIndexChecked = true;
    // A file that cannot take it now (read-only, locked) is read without it:
    // slower, the same rows.
    try {
        FDatabase.ExecOrRaise(TSql().Add("create index if not exists ix_Log_CreateTime"
                                         " on tb_Log (CreateTime, ID)"),
                              0);
    } catch (const ESqliteException &) {
    }
}

QList<TLogEntry> TLogStore::ShowLog(bool AToday, const QString &ATodayDate, int ALimit, int AOffset)
{
    EnsureIndex();
    TSql sql;
    sql.Add(" select * ").Add(" from tb_Log ");
    // The texts that start with the date, as a range the index can serve:
    // every such text sorts at or after the date and before the date
    // followed by the highest character.
    if (AToday)
        sql.Add(" where CreateTime >= ? and CreateTime < ?", ATodayDate,
                ATodayDate + QString::fromUcs4(U"\U0010FFFF"));
    // The ID settles the order within a second, so pages follow on exactly.
    sql.Add(" order by CreateTime desc, ID desc ");
    if (ALimit >= 0)
        sql.Add(" limit ? offset ? ", ALimit, AOffset);
    QList<TLogEntry> entries;
    for (const QStringList &cells : RowsOf(*FDatabase.Query(sql), LogColumns()))
        entries << LogEntryFromCells(cells);
    return entries;
}

bool TLogStore::AddLog(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus)
{
    return FDatabase.Exec(AddLogStatement(ACreateTime, APlan, AStatus));
}

void TLogStore::WriteLog(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus,
                         int ABusyMs)
{
    FDatabase.ExecOrRaise(AddLogStatement(ACreateTime, APlan, AStatus), ABusyMs);
}

bool TLogStore::DeleteAllLog()
{
    return FDatabase.Exec(TSql().Add(" delete from tb_Log "));
}
