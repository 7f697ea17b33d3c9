#pragma once

#include "core/PlanRecords.h"
#include "core/SqliteDatabase.h"

#include <QList>

class TDatabase;

// The owner of tb_Log: every statement on the run log. Reads raise
// ESqliteException; writes give false once the database has shown why.
class TLogStore
{
public:
    explicit TLogStore(TDatabase &ADatabase) : FDatabase(ADatabase) {}

    // Today's entries (AToday true, ATodayDate "yyyy-MM-dd") or all of
    // them, newest first (entries of the same second the last written
    // first); ALimit of them from AOffset on, all when ALimit is negative.
    QList<TLogEntry> ShowLog(bool AToday, const QString &ATodayDate, int ALimit = -1,
                             int AOffset = 0);
    // One entry for a plan and the event's status.
    bool AddLog(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus,
                const TPlayProof &AProof = {});
    // The same write for the write queue: waits up to ABusyMs for another
    // program's lock and raises ESqliteException, with the engine's code,
    // when it cannot be written; nothing is shown.
    void WriteLog(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus,
                  int ABusyMs, const TPlayProof &AProof = {});
    // WriteLog for an entry that may have been written before (one kept in
    // a file while the program was not running): nothing when an entry of
    // the same time, plan, status and start is there.
    void WriteLogOnce(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus,
                      int ABusyMs, const TPlayProof &AProof = {});
    bool DeleteAllLog();

private:
    // Adds the index the log is read by to a file made without it, once.
    void EnsureIndex();
    // Whether tb_Log has the proof-of-play columns, adding them to a file
    // made without them, once.
    bool HasProof();

    TDatabase &FDatabase;
    // The file generation (see TDatabase::Generation) each was checked for.
    quint64 FIndexChecked = 0;
    quint64 FProofChecked = 0;
    bool FHasProof = false;
};
