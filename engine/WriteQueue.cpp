#include "engine/WriteQueue.h"

#include "core/Database.h"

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
    if (--FHolds > 0 || FKept.isEmpty() || FRetry.isActive())
        return;
    if (Flush())
        return;
    FRetry.start();
    if (OnError)
        OnError(cMsgWritesKept.arg(FPassingError));
}

TWriteResult TWriteQueue::Write(const TWrite &AWrite)
{
    if (!FKept.isEmpty() || FHolds > 0) {
        FKept.append(AWrite);
        return TWriteResult::Kept;
    }
    try {
        AWrite(cBusyTimeoutMs);
        return TWriteResult::Written;
    } catch (const ESqliteException &e) {
        if (!IsPassingFailure(e.Code())) {
            if (OnError)
                OnError(e.Message());
            return TWriteResult::Failed;
        }
        FKept.append(AWrite);
        FRetry.start();
        if (OnError)
            OnError(cMsgWritesKept.arg(e.Message()));
        return TWriteResult::Kept;
    }
}

bool TWriteQueue::Flush()
{
    while (!FKept.isEmpty()) {
        try {
            // No waiting for a lock here: the next try comes in a second.
            FKept.first()(0);
        } catch (const ESqliteException &e) {
            if (IsPassingFailure(e.Code())) {
                FPassingError = e.Message();
                return false;
            }
            // A write the database refuses for good cannot block the rest.
            if (OnError)
                OnError(e.Message());
        }
        FKept.removeFirst();
    }
    FRetry.stop();
    emit Flushed();
    return true;
}
