#include "core/LogStore.h"

#include "core/Database.h"
#include "core/RecordRows.h"
#include "platform/Exceptions.h"

namespace {

TSql AddLogStatement(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus,
                     const TPlayProof &AProof, bool AWithProof)
{
    TSql sql;
    sql.Add(" insert into tb_Log (CreateTime, ")
        .Add(" PlanType, Status,")
        .Add(" PlanName, PlayDate, ")
        .Add(" BeginTime, EndTime, ")
        .Add(" MusicUrl, ")
        .Add(" LimitBeginDate, LimitEndDate ");
    if (AWithProof)
        sql.Add(", StartTime, PlayedFor, Late, HeardAt ");
    sql.Add(") values(?,", ACreateTime)
        .Add("?,?,", APlan.PlanType, AStatus)
        .Add("?,?,", APlan.PlanName, APlan.PlayDate)
        .Add("?,?,", APlan.BeginTime, APlan.EndTime)
        .Add("?,", APlan.MusicUrl)
        .Add("?,?", APlan.LimitBeginDate, APlan.LimitEndDate);
    if (AWithProof)
        sql.Add(",?,?,?,?", AProof.StartTime, AProof.PlayedFor, AProof.Late,
                AProof.HeardAt.isEmpty() ? QVariant() : QVariant(AProof.HeardAt));
    return sql.Add(")");
}

} // namespace

void TLogStore::EnsureIndex()
{
    const quint64 generation = FDatabase.Generation();
    if (FIndexChecked == generation)
        return;
    FIndexChecked = generation;
    // A file that cannot take it now (read-only, locked) is read without it:
    // slower, the same rows.
    try {
        FDatabase.ExecOrRaise(TSql().Add("create index if not exists ix_Log_CreateTime"
                                         " on tb_Log (CreateTime, ID)"),
                              0);
    } catch (const ESqliteException &) {
    }
}

bool TLogStore::HasProof()
{
    const quint64 generation = FDatabase.Generation();
    if (FProofChecked == generation)
        return FHasProof;
    FProofChecked = generation;
    QStringList missing = LogProofColumns();
    const auto columns = FDatabase.Query(TSql().Add("pragma table_info(tb_Log)"));
    // No log table at all (a file that is not the program's): nothing to
    // add; the writes themselves will say what is wrong.
    if (columns->RowCount() == 0) {
        FHasProof = false;
        return FHasProof;
    }
    for (const QStringList &row : RowsOf(*columns, {"name"}))
        missing.removeAll(row.value(0));
    // A file made before the proof was kept is given its columns; one that
    // cannot take them (read-only, locked) is read and written without them
    // for this run.
    try {
        for (const QString &column : missing)
            FDatabase.ExecOrRaise(TSql().Add("alter table tb_Log add column " + column + " TEXT"),
                                  0);
        FHasProof = true;
    } catch (const ESqliteException &) {
        FHasProof = missing.isEmpty();
    }
    return FHasProof;
}

QList<TLogEntry> TLogStore::ShowLog(bool AToday, const QString &ATodayDate, int ALimit, int AOffset)
{
    EnsureIndex();
    const QStringList columns = HasProof() ? LogColumns() + LogProofColumns() : LogColumns();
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
    for (const QStringList &cells : RowsOf(*FDatabase.Query(sql), columns))
        entries << LogEntryFromCells(cells);
    return entries;
}

bool TLogStore::AddLog(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus,
                       const TPlayProof &AProof)
{
    return FDatabase.Exec(AddLogStatement(ACreateTime, APlan, AStatus, AProof, HasProof()));
}

void TLogStore::WriteLog(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus,
                         int ABusyMs, const TPlayProof &AProof)
{
    FDatabase.ExecOrRaise(AddLogStatement(ACreateTime, APlan, AStatus, AProof, HasProof()),
                          ABusyMs);
}

void TLogStore::WriteLogOnce(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus,
                             int ABusyMs, const TPlayProof &AProof)
{
    TSql sql;
    sql.Add(" select ID from tb_Log where CreateTime = ?", ACreateTime)
        .Add(" and PlanType = ? and PlanName = ?", APlan.PlanType, APlan.PlanName)
        .Add(" and Status = ?", AStatus);
    if (HasProof())
        sql.Add(" and coalesce(StartTime, '') = ?", AProof.StartTime);
    if (FDatabase.Exists(sql.Add(" limit 1")))
        return;
    WriteLog(ACreateTime, APlan, AStatus, ABusyMs, AProof);
}

bool TLogStore::DeleteAllLog()
{
    return FDatabase.Exec(TSql().Add(" delete from tb_Log "));
}
