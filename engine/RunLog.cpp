/*
 * Writes one log entry for each plan that ends, directly to the store or, when Writes is set,
 * through the write queue, and fills the log grid. ShowLog and ShowToday first record which day is
 * shown, then fill the first rows. FetchPage reads the next page from the grid's row count
 * onwards, and each full page arms the next fetch. Rows are paged only while the grid is not
 * sorted by a column.
 */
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
    // The stamp is formatted once, so the queued write and the record kept for the view carry the
    // same text.
    const QString createTime = (AAt.isValid() ? AAt : FClock.Now()).toString(cFmtDateTime);
    if (!Writes)
        return FStore.Log.AddLog(createTime, APlan, AStatus, AProof);
    // Everything is captured by value, because the queue may run the write after this call has
    // returned.
    const auto write = [this, createTime, APlan, AStatus, AProof](int ABusyMs) {
        FStore.Log.WriteLog(createTime, APlan, AStatus, ABusyMs, AProof);
    };
    // A write that is kept for later counts as success; only Failed gives false.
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

TGridRows TRunLog::FirstRows(TLogStore &AStore, bool AToday, const QString &ATodayDate, bool APaged,
                             bool *AHasMore)
{
    // Example: a paged read that returns exactly 500 entries sets AHasMore, while 499 does not. An
    // unpaged read passes -1 and never sets it.
    const QList<TLogEntry> entries = AStore.ShowLog(AToday, ATodayDate, APaged ? cPageRows : -1, 0);
    *AHasMore = APaged && entries.size() == cPageRows;
    return LogRows(entries);
}

void TRunLog::ShowRows(TGridRows &&ARows, bool AHasMore)
{
    FillGrid(FVSTLog, std::move(ARows));
    if (AHasMore)
        FVSTLog->Tree()->SetMoreRows([this] { FetchPage(); });
}

bool TRunLog::ShowToday(TGridRows &&ARows, bool AHasMore, const QString &ADate)
{
    // Rows read elsewhere are shown only while the grid is unsorted and ADate is still the clock's
    // today.
    if (FVSTLog->Tree()->SortColumn() >= 0 || ADate != FClock.Now().date().toString(cFmtDate))
        return false;
    ShowingLog(true, ADate);
    ShowRows(std::move(ARows), AHasMore);
    return true;
}

void TRunLog::ShowLog(bool AToday)
{
    ShowingLog(AToday, FClock.Now().date().toString(cFmtDate));
    // A grid sorted by a column needs every row to be in that order.
    bool more = false;
    TGridRows rows =
        FirstRows(FStore.Log, FToday, FTodayDate, FVSTLog->Tree()->SortColumn() < 0, &more);
    ShowRows(std::move(rows), more);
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
    // If deleting from the store throws, the grid keeps its rows.
    FVSTLog->Clear();
}
