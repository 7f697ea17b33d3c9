#include "engine/WriteQueue.h"

#include "core/Database.h"
#include "engine/Journal.h"

#include "platform/Exceptions.h"

#include <sqlcipher/sqlite3.h>

namespace {
constexpr int cRetryMs = 1000;
} // namespace

bool IsPassingFailure(int ACode)
{
    switch (ACode & 0xFF) {
    case 0: // the file could not be keyed
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_AUTH:
        return true;
    default:
        return false;
    }
}

TWriteQueue::TWriteQueue(QObject *AParent) : QObject(AParent)
{
    FRetry.setInterval(cRetryMs);
    // A retry that comes while writes are held waits for the hold to end.
    connect(&FRetry, &QTimer::timeout, this, [this] {
        if (FHolds == 0)
            Flush();
    });
}

TWriteQueue::THold::THold(TWriteQueue *AQueue) : FQueue(AQueue)
{
    if (FQueue)
        ++FQueue->FHolds;
}

TWriteQueue::THold::~THold()
{
    if (FQueue)
        FQueue->Release();
}

void TWriteQueue::Release()
{
    // Writes kept because the database failed wait for their retry.
    --FHolds;
    FlushOrRetry();
}

void TWriteQueue::FlushOrRetry()
{
    if (FHolds > 0 || FKept.isEmpty() || FRetry.isActive())
        return;
    if (Flush())
        return;
    FRetry.start();
    if (OnError)
        OnError(cMsgWritesKept.arg(FPassingError));
}

void TWriteQueue::Restore(const QList<TWrite> &AWrites, const QList<QJsonObject> &ARecords)
{
    QList<TKept> restored;
    for (int i = 0; i < AWrites.size(); ++i)
        restored.append({AWrites[i], ARecords.value(i)});
    FKept = restored + FKept;
    FlushOrRetry();
}

void TWriteQueue::SyncJournal()
{
    if (JournalFile.isEmpty())
        return;
    QList<QJsonObject> records;
    for (const TKept &kept : std::as_const(FKept))
        if (!kept.Record.isEmpty())
            records << kept.Record;
    QString error;
    const bool saved = SaveRecords(JournalFile, records, &error);
    // Said once each time the file stops taking them.
    if (!saved && FJournalSaved && OnError)
        OnError(cMsgJournalFailed.arg(error));
    FJournalSaved = saved;
}

TWriteResult TWriteQueue::Write(const TWrite &AWrite, const QJsonObject &ARecord)
{
    if (!FKept.isEmpty() || FHolds > 0) {
        FKept.append({AWrite, ARecord});
        // Behind writes the database has refused: into the journal with them.
        if (FRetry.isActive())
            SyncJournal();
        return TWriteResult::Kept;
    }
    try {
        AWrite(cBusyTimeoutMs);
        return TWriteResult::Written;
    } catch (const ESqliteException &e) {
        if (!IsPassingFailure(e.Code())) {
            if (OnError)
                OnError(cMsgWriteDropped.arg(DescribeRecord(ARecord), e.Message()));
            return TWriteResult::Failed;
        }
        FKept.append({AWrite, ARecord});
        FRetry.start();
        SyncJournal();
        if (OnError)
            OnError(cMsgWritesKept.arg(e.Message()));
        return TWriteResult::Kept;
    }
}

int TWriteQueue::FlushTogether()
{
    try {
        Database->ExecOrRaise(TSql().Add("begin immediate"), 0);
    } catch (const ESqliteException &e) {
        if (!IsPassingFailure(e.Code()))
            return -1;
        FPassingError = e.Message();
        return 0;
    }
    try {
        for (const TKept &kept : std::as_const(FKept))
            if (kept.Write)
                kept.Write(0);
        Database->ExecOrRaise(TSql().Add("commit"), 0);
    } catch (const ESqliteException &e) {
        // Letting the connection go rolls back what was begun; every write
        // is still kept.
        Database->Close();
        if (!IsPassingFailure(e.Code()))
            return -1;
        FPassingError = e.Message();
        return 0;
    }
    FKept.clear();
    return 1;
}

bool TWriteQueue::Flush()
{
    if (Database && FKept.size() > 1) {
        const int together = FlushTogether();
        if (together == 0) {
            SyncJournal();
            return false;
        }
    }
    while (!FKept.isEmpty()) {
        try {
            // No waiting for a lock here: the next try comes in a second.
            if (FKept.first().Write)
                FKept.first().Write(0);
        } catch (const ESqliteException &e) {
            if (IsPassingFailure(e.Code())) {
                FPassingError = e.Message();
                SyncJournal();
                return false;
            }
            // A write the database refuses for good cannot block the rest;
            // what is lost is named.
            if (OnError)
                OnError(cMsgWriteDropped.arg(DescribeRecord(FKept.first().Record), e.Message()));
        }
        FKept.removeFirst();
    }
    FRetry.stop();
    SyncJournal();
    emit Flushed();
    return true;
}
