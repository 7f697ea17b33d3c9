#include "engine/RunLog.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "engine/GridFill.h"
#include "engine/WriteQueue.h"
#include "platform/Clock.h"

TRunLog::TRunLog(TVirtualTreeAdapter *AFVSTLog, TDataStore &AStore, const TClock &AClock,
                 QObject *AParent)
    : QObject(AParent), FVSTLog(AFVSTLog), FStore(AStore), FClock(AClock)
{
}

bool TRunLog::AddLog(const TPlan &APlan, const QString &AStatus, const QDateTime &AAt)
{
    const QString createTime = (AAt.isValid() ? AAt : FClock.Now()).toString(cFmtDateTime);
    if (!Writes)
        return FStore.Log.AddLog(createTime, APlan, AStatus);
    const auto write = [this, createTime, APlan, AStatus](int ABusyMs) {
        FStore.Log.WriteLog(createTime, APlan, AStatus, ABusyMs);
    };
    return Writes->Write(write) != TWriteResult::Failed;
}

bool TRunLog::HasKeptWrites() const
{
    return Writes && Writes->HasKept();
}

void TRunLog::ShowLog(bool AToday)
{
    FLogTip = AToday ? cLogTipToday : cLogTipAll;
    emit LogTipChanged(FLogTip);
    FillGrid(FVSTLog, FStore.Log.ShowLog(AToday, FClock.Now().date().toString(cFmtDate)));
}

void TRunLog::DeleteAllLog()
{
    FStore.Log.DeleteAllLog();
    FVSTLog->Clear();
}
