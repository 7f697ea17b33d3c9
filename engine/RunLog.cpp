#include "engine/RunLog.h"

#include "engine/GridFill.h"
#include "engine/WriteQueue.h"
#include "core/FormatHelper.h"
#include "core/SqlStatements.h"
#include "core/SqliteHelper.h"
#include "platform/Clock.h"

TRunLog::TRunLog(TVirtualTreeAdapter *AFVSTLog, QObject *AParent)
    : QObject(AParent), FVSTLog(AFVSTLog)
{
}

bool TRunLog::AddLog(const TPlan &APlan, const QString &AStatus)
{
    const TSql sql = SqlAddLog(Now().toString(cFmtDateTime), APlan, AStatus);
    if (!Writes)
        return SqlInsert(sql);
    return Writes->Write(sql) != TWriteResult::Failed;
}

bool TRunLog::HasKeptWrites() const
{
    return Writes && Writes->HasKept();
}

void TRunLog::ShowLog(bool AToday)
{
    FLogTip = AToday ? cLogTipToday : cLogTipAll;
    emit LogTipChanged(FLogTip);
    auto table = SqlQuery(SqlShowLog(AToday, Now().date().toString(cFmtDate)));
    FillGrid(FVSTLog, *table, LogColumns());
}

void TRunLog::DeleteAllLog()
{
    SqlDelete(SqlDeleteAllLog());
    FVSTLog->Clear();
}
