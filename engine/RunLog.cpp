#include "engine/RunLog.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "engine/GridFill.h"
#include "engine/Journal.h"
#include "engine/WriteQueue.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

TRunLog::TRunLog(TVirtualTreeAdapter *AFVSTLog, TDataStore &AStore, const TClock &AClock,
                 QObject *AParent)
    : QObject(AParent), FVSTLog(AFVSTLog), FStore(AStore), FClock(AClock)
{
}

bool TRunLog::AddLog(const TPlan &APlan, const QString &AStatus, const QDateTime &AAt,
                     const TPlayProof &AProof)
{
    const QString createTime = (AAt.isValid() ? AAt : FClock.Now()).toString(cFmtDateTime);
    if (!Writes)
        return FStore.Log.AddLog(createTime, APlan, AStatus, AProof);
    const auto write = [this, createTime, APlan, AStatus, AProof](int ABusyMs) {
        FStore.Log.WriteLog(createTime, APlan, AStatus, ABusyMs, AProof);
    };
    return Writes->Write(write, LogRecord(createTime, APlan, AStatus, AProof)) !=
           TWriteResult::Failed;
}

bool TRunLog::HasKeptWrites() const
{
    return Writes && Writes->HasKept();
}

void TRunLog::ShowingLog(bool AToday, const QString &ATodayDate)
{
    FLogTip = AToday ? cLogTipToday : cLogTipAll;
    emit LogTipChanged(FLogTip);
    FToday = AToday;
    FTodayDate = ATodayDate;
}

bool TRunLog::ShowToday(TGridRows &&ARows, bool AHasMore, const QString &ADate)
{
    if (FVSTLog->Tree()->SortColumn() >= 0 || ADate != FClock.Now().date().toString(cFmtDate))
        return false;
    ShowingLog(true, ADate);
    FillGrid(FVSTLog, std::move(ARows));
    if (AHasMore)
        FVSTLog->Tree()->SetMoreRows([this] { FetchPage(); });
    return true;
}

void TRunLog::ShowLog(bool AToday)
{
    ShowingLog(AToday, FClock.Now().date().toString(cFmtDate));
    // A grid sorted by a column needs every row to be in that order.
    const bool paged = FVSTLog->Tree()->SortColumn() < 0;
    const QList<TLogEntry> entries =
        FStore.Log.ShowLog(FToday, FTodayDate, paged ? cPageRows : -1, 0);
    FillGrid(FVSTLog, entries);
    if (paged && entries.size() == cPageRows)
        FVSTLog->Tree()->SetMoreRows([this] { FetchPage(); });
}

void TRunLog::FetchPage()
{
    // Asked for by the view: nothing may leave here.
    try {
        const QList<TLogEntry> entries =
            FStore.Log.ShowLog(FToday, FTodayDate, cPageRows, FVSTLog->RowCount());
        AppendToGrid(FVSTLog, entries);
        if (entries.size() == cPageRows)
            FVSTLog->Tree()->SetMoreRows([this] { FetchPage(); });
    } catch (const EAppError &e) {
        if (OnError)
            OnError(e.Message());
    }
}

void TRunLog::DeleteAllLog()
{
    FStore.Log.DeleteAllLog();
    FVSTLog->Clear();
}
