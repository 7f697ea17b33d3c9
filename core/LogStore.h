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
    // them, newest first.
    QList<TLogEntry> ShowLog(bool AToday, const QString &ATodayDate);
    // One entry for a plan and the event's status.
    bool AddLog(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus);
    // The same write as a statement, for writes that may have to wait.
    static TSql AddLogStatement(const QString &ACreateTime, const TPlan &APlan,
                                const QString &AStatus);
    bool DeleteAllLog();

private:
    TDatabase &FDatabase;
};
